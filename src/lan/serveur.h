// The listener: one I/O thread (accept, read, write, deadlines) and a fixed pool of
// workers that run the handlers. A slow or silent client costs a descriptor and a buffer,
// never a thread, so idle floods and slow headers cannot starve a normal client.
#pragma once

#include "lan/etat.h"
#include "lan/socket.h"
#include "lan/statique.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace talven::lan {

struct LimitesServeur {
  // Open connections at most; past it the oldest connection still sending its request is
  // dropped to make room. Kept well below the descriptor limit.
  std::size_t maxConnexions = 1024;
  // Workers running handlers; requests wait in a queue bounded by maxConnexions.
  std::size_t ouvriers = 4;
  // No byte for this long while reading or writing: the connection is closed.
  std::uint64_t inactiviteMs = 5000;
  // The whole head must arrive within this time (a header sent a byte at a time is dropped).
  std::uint64_t delaiEnteteMs = 10000;
  // Head and body, and separately the answer, must each complete within this time.
  std::uint64_t delaiTotalMs = 60000;
};

class Serveur {
 public:
  // Opens the listener (port rules included) and starts the threads.
  static std::variant<std::unique_ptr<Serveur>, std::string> demarrer(std::uint16_t port,
                                                                      std::shared_ptr<EtatPartage> partage,
                                                                      std::shared_ptr<const SourcesStatiques> statiques,
                                                                      LimitesServeur limites = {});
  ~Serveur();

  std::uint16_t port() const { return port_; }
  bool enService() const { return enService_.load(); }
  // Stops accepting; requests already read are still answered.
  void arreter();
  // Closes everything now and joins the threads.
  void terminer();
  bool fini() const { return fini_.load(); }

  Serveur(const Serveur&) = delete;
  Serveur& operator=(const Serveur&) = delete;

 private:
  struct Connexion;
  struct Travail;
  Serveur() = default;
  void boucle();
  void ouvrier();

  std::shared_ptr<EtatPartage> partage_;
  std::shared_ptr<const SourcesStatiques> statiques_;
  LimitesServeur limites_;
  sock::Descripteur ecoute_ = sock::kInvalide;
  std::uint16_t port_ = 0;
  sock::Descripteur reveilLecture_ = sock::kInvalide, reveilEcriture_ = sock::kInvalide;
  std::atomic<bool> enService_{false};
  std::atomic<bool> forcer_{false};
  std::atomic<bool> fini_{false};

  std::mutex fileVerrou_;
  std::condition_variable fileSignal_;
  std::deque<std::unique_ptr<Travail>> aTraiter_;
  std::deque<std::unique_ptr<Travail>> traites_;
  bool ouvriersFin_ = false;

  std::thread boucle_;
  std::vector<std::thread> ouvriers_;
};

}  // namespace talven::lan
