#include "lan/ecrivain_etat.h"

#include "platform/systeme.h"

#include <algorithm>
#include <system_error>

namespace talven::lan {

void ecrireEtatSurDisque(const std::filesystem::path& chemin, std::string_view octets) {
  std::error_code ec;
  std::filesystem::create_directories(chemin.parent_path(), ec);
  // A failed write leaves the previous file whole; the next generation tries again.
  (void)platform::ecrireFichierAtomique(chemin, octets, platform::Droits::ProprietaireSeul);
}

EcrivainEtat::EcrivainEtat(EcritureEtat ecriture) : ecriture_(std::move(ecriture)) {}

EcrivainEtat::~EcrivainEtat() {
  {
    std::lock_guard verrou(verrou_);
    fin_ = true;
  }
  signal_.notify_all();
  if (fil_.joinable()) fil_.join();
}

void EcrivainEtat::soumettre(std::filesystem::path chemin, std::string octets) {
  std::unique_lock verrou(verrou_);
  // A newer generation replaces the pending one: it would be overwritten at once anyway.
  enAttente_ = Generation{++soumises_, std::move(chemin), std::move(octets)};
  if (!fil_.joinable() && !sansFil_) {
    // Started on first use: a state that never persists costs no thread.
    try {
      fil_ = std::thread([this] { boucle(); });
    } catch (const std::system_error&) {
      sansFil_ = true;
    }
  }
  if (sansFil_) {
    // Late rather than lost: the caller pays for the disk this once.
    auto generation = std::move(*enAttente_);
    enAttente_.reset();
    verrou.unlock();
    ecriture_(generation.chemin, generation.octets);
    verrou.lock();
    traitees_ = std::max(traitees_, generation.numero);
    signal_.notify_all();
    return;
  }
  signal_.notify_all();
}

void EcrivainEtat::attendreInactif() {
  std::unique_lock verrou(verrou_);
  auto cible = soumises_;
  signal_.wait(verrou, [&] { return traitees_ >= cible; });
}

void EcrivainEtat::boucle() {
  std::unique_lock verrou(verrou_);
  while (true) {
    signal_.wait(verrou, [&] { return fin_ || enAttente_.has_value(); });
    if (!enAttente_) return;  // fin_ with nothing pending
    auto generation = std::move(*enAttente_);
    enAttente_.reset();
    verrou.unlock();
    try {
      ecriture_(generation.chemin, generation.octets);
    } catch (...) {
      // An injected writer may throw; the thread must survive it.
    }
    verrou.lock();
    // Everything up to this number is on disk or was superseded by it.
    traitees_ = generation.numero;
    signal_.notify_all();
  }
}

}  // namespace talven::lan
