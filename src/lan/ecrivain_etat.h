// The state file's one writer thread. Handlers produce the file's new bytes under the
// state lock and hand them over; the disk is touched only here, after the lock is
// released, so no phone ever waits on a flush. Only the newest bytes matter: bytes still
// pending when newer ones arrive are dropped unwritten.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace talven::lan {

// Writes one generation of the file; tests slow it down or record it.
using EcritureEtat = std::function<void(const std::filesystem::path& chemin, std::string_view octets)>;

// Creates the folder, then replaces the file durably, readable by its owner only (it holds tokens).
void ecrireEtatSurDisque(const std::filesystem::path& chemin, std::string_view octets);

class EcrivainEtat {
 public:
  explicit EcrivainEtat(EcritureEtat ecriture = ecrireEtatSurDisque);
  // Writes what is still pending, then stops: the last state is never lost on exit.
  ~EcrivainEtat();

  // Never waits for the disk. Called under the state lock, so calls arrive in state order.
  void soumettre(std::filesystem::path chemin, std::string octets);
  // Returns once everything submitted before the call is on disk (or was superseded).
  void attendreInactif();

  EcrivainEtat(const EcrivainEtat&) = delete;
  EcrivainEtat& operator=(const EcrivainEtat&) = delete;

 private:
  struct Generation {
    std::uint64_t numero = 0;
    std::filesystem::path chemin;
    std::string octets;
  };
  void boucle();

  EcritureEtat ecriture_;
  std::mutex verrou_;
  std::condition_variable signal_;
  std::optional<Generation> enAttente_;
  std::uint64_t soumises_ = 0;
  std::uint64_t traitees_ = 0;  // written or superseded
  bool fin_ = false;
  bool sansFil_ = false;  // no thread could be started: write in the caller
  std::thread fil_;
};

}  // namespace talven::lan
