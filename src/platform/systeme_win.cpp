#include "platform/systeme.h"
#include "platform/texte_win.h"

#include <windows.h>

#include <bcrypt.h>
#include <objbase.h>
#include <shellapi.h>

#include <atomic>
#include <memory>
#include <vector>

namespace talven::platform {
namespace {

// Blank text gives an empty string. For " ab\n" the first and last non-blank positions are 1 and
// 2, so the length kept is 2 - 1 + 1 = 2.
std::string rogner(const std::string& texte) {
  const char* blancs = " \t\r\n\f\v";
  auto debut = texte.find_first_not_of(blancs);
  if (debut == std::string::npos) return {};
  auto fin = texte.find_last_not_of(blancs);
  return texte.substr(debut, fin - debut + 1);
}

// Always holds a value, because messageSysteme falls back to the code's number; ouvrir relies on
// this when it dereferences the result unchecked.
std::optional<std::string> erreurWin(DWORD code) { return messageSysteme(code); }

struct FermeCle {
  void operator()(HKEY cle) const { ::RegCloseKey(cle); }
};
struct FermePoignee {
  void operator()(HANDLE h) const { ::CloseHandle(h); }
};

// A security descriptor whose DACL grants the current user everything and nobody else
// anything, not even through the folder's inherited entries: the Windows form of 0600.
class DescripteurProprietaire {
 public:
  bool preparer() {
    HANDLE jeton = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &jeton)) return false;
    std::unique_ptr<void, FermePoignee> garde(jeton);
    // The first query has no buffer and is expected to fail: it only reports the size needed, so a
    // size still at 0 is the real error.
    DWORD taille = 0;
    ::GetTokenInformation(jeton, TokenUser, nullptr, 0, &taille);
    if (taille == 0) return false;
    utilisateur_.resize(taille);
    if (!::GetTokenInformation(jeton, TokenUser, utilisateur_.data(), taille, &taille)) return false;
    // Sid points into utilisateur_, so that buffer must not be resized before AddAccessAllowedAce
    // has copied the SID into the ACL.
    PSID sid = reinterpret_cast<TOKEN_USER*>(utilisateur_.data())->User.Sid;
    // Room for one entry: with a 28-byte SID, 8 + 12 + 28 = 48 bytes. The entry's structure
    // already counts the SID's first four bytes, so 4 stay spare.
    DWORD tailleAcl = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(sid);
    acl_.resize(tailleAcl);
    auto* acl = reinterpret_cast<ACL*>(acl_.data());
    return ::InitializeAcl(acl, tailleAcl, ACL_REVISION) &&
           ::AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sid) &&
           ::InitializeSecurityDescriptor(&descripteur_, SECURITY_DESCRIPTOR_REVISION) &&
           ::SetSecurityDescriptorDacl(&descripteur_, TRUE, acl, FALSE) &&
           ::SetSecurityDescriptorControl(&descripteur_, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
  }
  // Use only after preparer has returned true. The result points at descripteur_, which points
  // into acl_, so this object must outlive the call that receives it.
  SECURITY_ATTRIBUTES attributs() { return SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), &descripteur_, FALSE}; }

 private:
  std::vector<unsigned char> utilisateur_;
  std::vector<unsigned char> acl_;
  SECURITY_DESCRIPTOR descripteur_{};
};

}  // namespace

std::optional<std::string> ouvrirAvecApplicationParDefaut(const std::string& cible) {
  if (!cibleOuvrable(cible)) return std::string(kErreurTypeNonOuvrable);
  // Some shell handlers need COM on the calling thread; balance only what this call started.
  HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  auto large = versLarge(cible);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // NOASYNC: the call may return before the handler runs; no dialog box on failure, the caller reports it.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = large.c_str();
  info.nShow = SW_SHOWNORMAL;
  bool ok = ::ShellExecuteExW(&info) != FALSE;
  DWORD erreur = ok ? 0 : ::GetLastError();
  if (SUCCEEDED(com)) ::CoUninitialize();
  if (!ok) return erreurWin(erreur);
  return std::nullopt;
}

// During a write fichier is open and temporaire is set. Once the write has ended, well or badly,
// fichier is INVALID_HANDLE_VALUE and temporaire is empty, which tells abandonner that nothing is
// left to undo.
struct EcritureProgressive::Poignee {
  HANDLE fichier = INVALID_HANDLE_VALUE;
  std::filesystem::path cible;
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
  // For data.json, process 4120 and counter 0 this gives data.json.tmp-4120-0. The process id
  // separates running programs and the atomic counter separates threads. Staying in the target's
  // folder keeps the final rename on one volume.
  poignee->temporaire += L".tmp-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(compteur++);
  DescripteurProprietaire proprietaire;
  SECURITY_ATTRIBUTES attributs{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
  if (droits == Droits::ProprietaireSeul) {
    // No file holding tokens is ever created with the folder's wider rights, even for a moment.
    if (!proprietaire.preparer()) return {nullptr, *erreurWin(::GetLastError())};
    attributs = proprietaire.attributs();
  }
  poignee->fichier = ::CreateFileW(poignee->temporaire.c_str(), GENERIC_WRITE, 0, &attributs, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  // No EcritureProgressive exists yet, so nothing is deleted here: if CREATE_NEW failed because
  // the name was taken, that other file stays.
  if (poignee->fichier == INVALID_HANDLE_VALUE) return {nullptr, *erreurWin(::GetLastError())};
  return {std::unique_ptr<EcritureProgressive>(new EcritureProgressive(std::move(poignee))), {}};
}

// May be called repeatedly. The handle is closed before the deletion because the file was opened
// without sharing, and DeleteFileW would fail while it is open.
void EcritureProgressive::abandonner() {
  if (poignee_->temporaire.empty()) return;
  if (poignee_->fichier != INVALID_HANDLE_VALUE) ::CloseHandle(poignee_->fichier);
  poignee_->fichier = INVALID_HANDLE_VALUE;
  ::DeleteFileW(poignee_->temporaire.c_str());
  poignee_->temporaire.clear();
}

std::optional<std::string> EcritureProgressive::ajouter(std::string_view octets) {
  // The error code is passed as an argument, so it is read before abandonner makes system calls
  // that could replace it.
  auto echec = [this](DWORD erreur) {
    abandonner();
    return erreurWin(erreur);
  };
  if (poignee_->fichier == INVALID_HANDLE_VALUE) return echec(ERROR_INVALID_HANDLE);
  std::size_t ecrits = 0;
  while (ecrits < octets.size()) {
    // WriteFile counts in 32 bits, so 3 GiB go out as at least three writes of up to 1 GiB. The
    // loop advances by n, the count really written.
    DWORD morceau = static_cast<DWORD>(std::min<std::size_t>(octets.size() - ecrits, 1u << 30));
    DWORD n = 0;
    if (!::WriteFile(poignee_->fichier, octets.data() + ecrits, morceau, &n, nullptr)) return echec(::GetLastError());
    ecrits += n;
  }
  return std::nullopt;
}

std::optional<std::string> EcritureProgressive::terminer() {
  auto echec = [this](DWORD erreur) {
    abandonner();
    return erreurWin(erreur);
  };
  if (poignee_->fichier == INVALID_HANDLE_VALUE) return echec(ERROR_INVALID_HANDLE);
  if (!::FlushFileBuffers(poignee_->fichier)) return echec(::GetLastError());
  // The member is cleared before closing, so a failed CloseHandle cannot lead abandonner to close
  // the same handle twice. The file must be closed before the rename, since it was opened without
  // sharing.
  HANDLE fichier = poignee_->fichier;
  poignee_->fichier = INVALID_HANDLE_VALUE;
  if (!::CloseHandle(fichier)) return echec(::GetLastError());
  // MoveFileExW keeps the new file's own DACL (ReplaceFileW would carry the old file's over);
  // WRITE_THROUGH returns only once the rename is on disk.
  if (!::MoveFileExW(poignee_->temporaire.c_str(), poignee_->cible.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return echec(::GetLastError());
  poignee_->temporaire.clear();
  return std::nullopt;
}

char32_t minusculeUnicode(char32_t point) {
  // Surrogates and values past the last code point have no valid UTF-16 form, so they come back
  // unchanged.
  if (point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return point;
  wchar_t entree[2];
  int n = 1;
  if (point < 0x10000) {
    entree[0] = static_cast<wchar_t>(point);
  } else {
    // 0x10400 leaves 0x400 after the subtraction: the high unit is 0xD800 + 1 and the low unit
    // 0xDC00 + 0.
    entree[0] = static_cast<wchar_t>(0xD800 + ((point - 0x10000) >> 10));
    entree[1] = static_cast<wchar_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
    n = 2;
  }
  wchar_t sortie[2] = {};
  // The invariant locale: no Turkish dotless i, whatever the user's settings.
  if (::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, entree, n, sortie, 2, nullptr, nullptr, 0) != n)
    return point;
  // A result is used only if it has as many units as the input; the pair D801 DC28 reads back as
  // 0x10000 + 0x400 + 0x28 = 0x10428.
  if (n == 1) return sortie[0];
  return 0x10000 + ((static_cast<char32_t>(sortie[0]) - 0xD800) << 10) + (static_cast<char32_t>(sortie[1]) - 0xDC00);
}

// An empty span succeeds without a call. After a failure the span may be partly filled, so its
// content must not be used.
bool octetsAleatoires(std::span<unsigned char> octets) {
  std::size_t lus = 0;
  while (lus < octets.size()) {
    ULONG morceau = static_cast<ULONG>(std::min<std::size_t>(octets.size() - lus, 1u << 30));
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, octets.data() + lus, morceau, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
      return false;
    lus += morceau;
  }
  return true;
}

std::optional<std::string> lireTexteRegistre(RacineRegistre racine, const std::string& cle, const std::string& nom) {
  HKEY ouverte = nullptr;
  // The 64-bit view: a 32-bit build would otherwise read a redirected copy of the key.
  if (::RegOpenKeyExW(racine == RacineRegistre::Machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                      versLarge(cle).c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &ouverte) != ERROR_SUCCESS)
    return std::nullopt;
  std::unique_ptr<std::remove_pointer_t<HKEY>, FermeCle> garde(ouverte);
  auto largeNom = versLarge(nom);
  DWORD taille = 0;
  if (::RegGetValueW(ouverte, nullptr, largeNom.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &taille) != ERROR_SUCCESS)
    return std::nullopt;
  // taille is in bytes: "abc" with its NUL takes 8, giving 4 + 1 = 5 characters. If the value
  // outgrows this buffer before the second read, that read fails and the result is empty.
  std::wstring valeur(taille / sizeof(wchar_t) + 1, L'\0');
  taille = static_cast<DWORD>(valeur.size() * sizeof(wchar_t));
  // RegGetValueW ends the text with a NUL even when the stored value lacks one.
  if (::RegGetValueW(ouverte, nullptr, largeNom.c_str(), RRF_RT_REG_SZ, nullptr, valeur.data(), &taille) !=
      ERROR_SUCCESS)
    return std::nullopt;
  valeur.resize(wcsnlen(valeur.c_str(), valeur.size()));
  auto texte = rogner(versUtf8(valeur));
  // A blank value is reported just like a missing one, so a returned text is never empty.
  if (texte.empty()) return std::nullopt;
  return texte;
}

std::optional<std::string> lireIdentifiantMachine() {
  return lireTexteRegistre(RacineRegistre::Machine, "SOFTWARE\\Microsoft\\Cryptography", "MachineGuid");
}

}  // namespace talven::platform
