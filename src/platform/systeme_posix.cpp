#include "platform/systeme.h"

#include <fcntl.h>
#include <locale.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <system_error>
#include <thread>

extern char** environ;

namespace talven::platform {
namespace {

// Waits for this one child on a detached thread, so the caller is not held up and the ended child
// is reaped.
void attendreEnArrierePlan(pid_t pid) {
  try {
    std::thread([pid]() {
      int statut = 0;
      while (waitpid(pid, &statut, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to reap it: the child stays a zombie until the process ends, which is harmless.
  }
}

std::string rogner(const std::string& texte) {
  const char* blancs = " \t\r\n\f\v";
  auto debut = texte.find_first_not_of(blancs);
  if (debut == std::string::npos) return {};
  auto fin = texte.find_last_not_of(blancs);
  // For "  ab\n", debut is 2 and fin is 3, so two characters are kept.
  return texte.substr(debut, fin - debut + 1);
}

}  // namespace

std::optional<std::string> ouvrirAvecApplicationParDefaut(const std::string& cible) {
  if (!cibleOuvrable(cible)) return std::string(kErreurTypeNonOuvrable);
  // xdg-open picks the desktop's handler; found through PATH like any other program.
  std::string programme = "xdg-open";
  std::string argument = cible;
  char* argv[] = {programme.data(), argument.data(), nullptr};
  pid_t pid = 0;
  int erreur = posix_spawnp(&pid, programme.c_str(), nullptr, nullptr, argv, environ);
  if (erreur != 0) return std::string(std::strerror(erreur));
  attendreEnArrierePlan(pid);
  return std::nullopt;
}

struct EcritureProgressive::Poignee {
  // -1 once closed; ajouter and terminer then fail with EBADF.
  int fd = -1;
  std::filesystem::path cible;
  // Empty once renamed or removed, which tells abandonner that nothing is left to delete.
  std::filesystem::path temporaire;
};

EcritureProgressive::EcritureProgressive(std::unique_ptr<Poignee> poignee) : poignee_(std::move(poignee)) {}

EcritureProgressive::~EcritureProgressive() { abandonner(); }

const std::filesystem::path& EcritureProgressive::temporaire() const { return poignee_->temporaire; }

EcritureProgressive::Ouverture EcritureProgressive::ouvrir(const std::filesystem::path& cible, Droits droits) {
  static std::atomic<unsigned> compteur{0};
  auto poignee = std::make_unique<Poignee>();
  poignee->cible = cible;
  poignee->temporaire = cible;
  // Process id and counter keep names apart: for a.json in process 42, the first is
  // a.json.tmp-42-0. Staying in the target's folder keeps the rename on one filesystem.
  poignee->temporaire += ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(compteur++);
  // O_EXCL makes an existing file of that name an error instead of overwriting it.
  poignee->fd = open(poignee->temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                     droits == Droits::ProprietaireSeul ? 0600 : 0644);
  if (poignee->fd < 0) return {nullptr, std::strerror(errno)};
  return {std::unique_ptr<EcritureProgressive>(new EcritureProgressive(std::move(poignee))), {}};
}

void EcritureProgressive::abandonner() {
  if (poignee_->temporaire.empty()) return;
  if (poignee_->fd >= 0) close(poignee_->fd);
  poignee_->fd = -1;
  unlink(poignee_->temporaire.c_str());
  poignee_->temporaire.clear();
}

std::optional<std::string> EcritureProgressive::ajouter(std::string_view octets) {
  // The error number is passed by value because close and unlink in abandonner can change errno.
  auto echec = [this](int erreur) {
    abandonner();
    return std::optional<std::string>(std::strerror(erreur));
  };
  if (poignee_->fd < 0) return echec(EBADF);
  std::size_t ecrits = 0;
  while (ecrits < octets.size()) {
    ssize_t n = write(poignee_->fd, octets.data() + ecrits, octets.size() - ecrits);
    if (n < 0) {
      if (errno == EINTR) continue;
      return echec(errno);
    }
    // write may take only part: if 4 of 10 bytes go through, the next pass sends 6 from offset 4.
    ecrits += static_cast<std::size_t>(n);
  }
  return std::nullopt;
}

std::optional<std::string> EcritureProgressive::terminer() {
  auto echec = [this](int erreur) {
    abandonner();
    return std::optional<std::string>(std::strerror(erreur));
  };
  if (poignee_->fd < 0) return echec(EBADF);
  // Flushed before the rename, so the final name never points to contents still missing from the
  // disk.
  if (fsync(poignee_->fd) != 0) return echec(errno);
  int fd = poignee_->fd;
  // Cleared before close, so that a failing close does not make abandonner close the same
  // descriptor again.
  poignee_->fd = -1;
  if (close(fd) != 0) return echec(errno);
  if (rename(poignee_->temporaire.c_str(), poignee_->cible.c_str()) != 0) return echec(errno);
  // The file now belongs to `cible`; an empty path keeps the destructor from unlinking anything.
  poignee_->temporaire.clear();
  // The new name reaches the disk with the folder's entry; without this a crash can
  // bring back the old file. A folder that cannot be flushed does not undo the write.
  auto dossier = poignee_->cible.parent_path().empty() ? std::filesystem::path(".") : poignee_->cible.parent_path();
  int fdDossier = open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fdDossier >= 0) {
    fsync(fdDossier);
    close(fdDossier);
  }
  return std::nullopt;
}

char32_t minusculeUnicode(char32_t point) {
  // Created once, on first use, and kept for the life of the process.
  static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (!utf8) return point;
  return static_cast<char32_t>(towlower_l(static_cast<wint_t>(point), utf8));
}

bool octetsAleatoires(std::span<unsigned char> octets) {
  std::size_t lus = 0;
  while (lus < octets.size()) {
    // May return fewer bytes than asked, so the loop continues from `lus`. An empty span succeeds
    // without a call.
    auto n = getrandom(octets.data() + lus, octets.size() - lus, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    lus += static_cast<std::size_t>(n);
  }
  return true;
}

std::optional<std::string> lireIdentifiantMachine(const std::vector<std::filesystem::path>& fichiers) {
  for (const auto& chemin : fichiers) {
    std::ifstream fichier(chemin);
    std::string ligne;
    // A file that cannot be opened fails the first read, and one with only blank lines runs out;
    // both lead to the next path.
    while (std::getline(fichier, ligne)) {
      auto valeur = rogner(ligne);
      if (!valeur.empty()) return valeur;
    }
  }
  return std::nullopt;
}

}  // namespace talven::platform
