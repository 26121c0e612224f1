/*
 * Serves LAN requests with one I/O thread and a pool of workers. The loop in boucle owns the
 * connection table and takes each connection through Lecture, Traitement, Ecriture and Fermeture.
 * A complete request goes to the workers through aTraiter_, and its answer comes back through
 * traites_ with a wake-up for the loop. fileVerrou_ guards both queues; the connection table needs
 * no lock because it is local to the loop thread. arreter only asks the loop to wind down, while
 * terminer forces it out, joins all threads and then closes the descriptors.
 */
#include "lan/serveur.h"

#include "lan/api.h"
#include "lan/cadrage.h"
#include "lan/http.h"
#include "lan/socket.h"

#include <chrono>
#include <system_error>
#include <unordered_map>

namespace talven::lan {
namespace {

// Steady clock: a change of the system's time cannot expire or prolong a connection. Only
// differences between two readings mean anything.
std::uint64_t instant() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// After the answer, unread bytes are drained for this long before closing, so the
// client's late bytes do not turn the close into a reset that could drop the answer.
constexpr std::uint64_t kFermetureMs = 2000;
// Longest sleep of the loop, so deadlines are still checked when no descriptor becomes ready.
constexpr int kAttenteBoucleMs = 30;
// After a failed accept the listener is left out of the wait for this long; a connection still
// pending could otherwise bring the loop straight back to the same error.
constexpr std::uint64_t kPauseErreurAcceptMs = 60;

}  // namespace

// One request on its way to a worker and back, owned by one holder at a time: queue, worker,
// queue, loop. It names its connection by id, so a worker never touches the loop's table.
struct Serveur::Travail {
  std::uint64_t id = 0;
  Requete requete;
  Reponse reponse;
};

// Touched by the loop thread alone. ouverture stays fixed from the accept and bounds the whole
// request; activite moves with the traffic and bounds silence; debutEcriture gives the answer its
// own time budget.
struct Serveur::Connexion {
  enum class Phase { Lecture, Traitement, Ecriture, Fermeture };
  sock::Descripteur fd = sock::kInvalide;
  Phase phase = Phase::Lecture;
  std::uint64_t ouverture = 0;
  std::uint64_t activite = 0;
  Cadreur cadreur;
  // The answer: its head, its own body, then the shared parts; written in this order.
  std::string entete, corps;
  // Shared ownership keeps these bytes alive until they are sent, even if every other holder lets
  // go meanwhile.
  std::vector<std::shared_ptr<const std::string>> suite;
  std::size_t morceau = 0;   // 0 head, 1 body, 2.. shared parts
  std::size_t decalage = 0;  // within that piece
  std::uint64_t debutEcriture = 0;

  // i must be below pieces(). With three shared parts pieces() is 5, and piece(4) is suite[2].
  std::string_view piece(std::size_t i) const {
    if (i == 0) return entete;
    if (i == 1) return corps;
    return *suite[i - 2];
  }
  std::size_t pieces() const { return 2 + suite.size(); }
};

std::variant<std::unique_ptr<Serveur>, std::string> Serveur::demarrer(std::uint16_t port,
                                                                      std::shared_ptr<EtatPartage> partage,
                                                                      std::shared_ptr<const SourcesStatiques> statiques,
                                                                      LimitesServeur limites) {
  auto ouverture = sock::ouvrirEcoute(port);
  if (auto* erreur = std::get_if<std::string>(&ouverture)) return *erreur;
  auto ecoute = std::get<sock::Ecoute>(ouverture);

  std::unique_ptr<Serveur> serveur(new Serveur());
  serveur->partage_ = std::move(partage);
  serveur->statiques_ = std::move(statiques);
  auto limiteSysteme = sock::limiteDescripteurs();
  // Leaves 64 descriptors for the rest of the process: a system limit of 256 gives min(1024, 192)
  // = 192 with the default setting. The test before the subtraction avoids an unsigned wrap, and a
  // limit of 64 or less still allows one connection.
  limites.maxConnexions =
      std::max<std::size_t>(1, std::min(limites.maxConnexions, limiteSysteme > 64 ? limiteSysteme - 64 : 1));
  limites.ouvriers = std::max<std::size_t>(1, limites.ouvriers);
  serveur->limites_ = limites;
  serveur->ecoute_ = ecoute.fd;
  serveur->port_ = ecoute.port;
  auto reveil = sock::creerReveil();
  if (!reveil) {
    // The member is reset after the close because the destructor runs terminer, which would
    // otherwise close the same descriptor again.
    sock::fermer(ecoute.fd);
    serveur->ecoute_ = -1;
    return std::string("Impossible de démarrer le serveur Wi-Fi local : canal de réveil indisponible.");
  }
  serveur->reveilLecture_ = reveil->lecture;
  serveur->reveilEcriture_ = reveil->ecriture;
  // Must be set before the loop thread starts: the loop closes the listener as soon as it reads
  // false here.
  serveur->enService_ = true;

  std::string echec;
  try {
    for (std::size_t i = 0; i < serveur->limites_.ouvriers; ++i)
      serveur->ouvriers_.emplace_back([s = serveur.get()] { s->ouvrier(); });
  } catch (const std::system_error& e) {
    // Fewer workers still serve; none at all does not.
    if (serveur->ouvriers_.empty()) echec = e.what();
  }
  if (echec.empty()) {
    try {
      serveur->boucle_ = std::thread([s = serveur.get()] { s->boucle(); });
    } catch (const std::system_error& e) {
      echec = e.what();
    }
  }
  if (!echec.empty()) {
    // Workers may already be running if the loop's thread could not start; they hold a raw pointer
    // to this object, so they are joined before it is destroyed.
    serveur->terminer();
    return "Impossible de démarrer le serveur Wi-Fi local : " + echec;
  }
  return serveur;
}

Serveur::~Serveur() { terminer(); }

// Returns without waiting. The listener is not closed here because the loop thread may be using
// it; the wake-up makes the loop notice the flag and close it. fini() turns true once the last
// connection is gone.
void Serveur::arreter() {
  enService_ = false;
  if (reveilEcriture_ >= 0) sock::reveiller({reveilLecture_, reveilEcriture_});
}

// The loop is joined first, then the workers, and the wake-up channel is closed last because both
// use it. A repeated call finds nothing left to join. It must not run on one of the server's own
// threads, which cannot join itself.
void Serveur::terminer() {
  enService_ = false;
  forcer_ = true;
  if (reveilEcriture_ >= 0) sock::reveiller({reveilLecture_, reveilEcriture_});
  if (boucle_.joinable()) boucle_.join();
  {
    // Set under the lock: a worker that has just tested the condition but does not sleep yet would
    // otherwise miss the notification and block the join.
    std::lock_guard verrou(fileVerrou_);
    ouvriersFin_ = true;
  }
  fileSignal_.notify_all();
  for (auto& t : ouvriers_)
    if (t.joinable()) t.join();
  ouvriers_.clear();
  if (ecoute_ >= 0) sock::fermer(ecoute_);
  ecoute_ = -1;
  sock::Reveil reveil{reveilLecture_, reveilEcriture_};
  sock::fermerReveil(reveil);
  reveilLecture_ = reveilEcriture_ = -1;
  fini_ = true;
}

void Serveur::ouvrier() {
  while (true) {
    std::unique_ptr<Travail> travail;
    {
      std::unique_lock verrou(fileVerrou_);
      fileSignal_.wait(verrou, [&] { return ouvriersFin_ || !aTraiter_.empty(); });
      // Stopping comes before the queue: requests still waiting there are dropped unanswered.
      if (ouvriersFin_) return;
      travail = std::move(aTraiter_.front());
      aTraiter_.pop_front();
    }
    try {
      // Runs without fileVerrou_, so a slow handler holds up neither the loop nor the other
      // workers.
      travail->reponse = repondre(*partage_, *statiques_, travail->requete);
      // A phone told "accepted" drops its copy: the change must be in the state file
      // first. Waited for here, off the state lock, on this handler's thread only.
      if (travail->reponse.statut == 200 &&
          router(travail->requete.methode, travail->requete.chemin) == Destination::Mutation)
        partage_->ecrivain->attendreInactif();
    } catch (const std::exception&) {
      // An exception leaving a thread's function would end the process; the client gets a 500
      // instead and the worker goes on.
      travail->reponse = refus(500, "Erreur interne du serveur Wi-Fi local.");
    }
    {
      std::lock_guard verrou(fileVerrou_);
      traites_.push_back(std::move(travail));
    }
    // Comes after the push, so the woken loop finds the answer in the queue.
    sock::reveiller({reveilLecture_, reveilEcriture_});
  }
}

void Serveur::boucle() {
  std::unordered_map<std::uint64_t, Connexion> connexions;
  // Ids are not reused, unlike descriptor numbers, so an answer cannot reach a later connection.
  // Starting at 1 leaves 0 free to mean "none" in faireDeLaPlace.
  std::uint64_t prochainId = 1;
  std::uint64_t pauseAccept = 0;

  // Erases the entry: a reference to this connection must not be used afterwards.
  auto fermerConnexion = [&](std::uint64_t id) {
    auto it = connexions.find(id);
    if (it == connexions.end()) return;
    sock::fermer(it->second.fd);
    connexions.erase(it);
  };
  // The request is taken out before the framer is replaced. The Traitement phase then keeps the
  // connection out of the wait list until its answer returns.
  auto soumettre = [&](std::uint64_t id, Connexion& c) {
    auto travail = std::make_unique<Travail>();
    travail->id = id;
    travail->requete = c.cadreur.prendre();
    c.cadreur = Cadreur();
    c.phase = Connexion::Phase::Traitement;
    {
      std::lock_guard verrou(fileVerrou_);
      aTraiter_.push_back(std::move(travail));
    }
    fileSignal_.notify_one();
  };
  // On a refusal the connection is closed without an answer and c is gone on return.
  auto suivre = [&](std::uint64_t id, Connexion& c, Cadrage etat) {
    if (etat == Cadrage::Complete) soumettre(id, c);
    else if (etat == Cadrage::Refusee) fermerConnexion(id);
  };
  auto lireConnexion = [&](std::uint64_t id, Connexion& c, std::uint64_t maintenant) {
    char morceau[kTailleMorceau];
    // At most 16 reads per round, so one fast sender cannot keep the loop from the others.
    for (int tour = 0; tour < 16 && c.phase == Connexion::Phase::Lecture; ++tour) {
      auto lu = sock::lire(c.fd, morceau, sizeof morceau);
      if (lu.etat == sock::Etat::Attente) return;
      // No more bytes will come, so the framer decides whether what arrived makes a request.
      if (lu.etat != sock::Etat::Octets) return suivre(id, c, c.cadreur.terminer());
      c.activite = maintenant;
      auto etat = c.cadreur.ajouter(std::string_view(morceau, lu.n));
      if (etat != Cadrage::Suite) return suivre(id, c, etat);
    }
  };
  auto ecrireConnexion = [&](std::uint64_t id, Connexion& c, std::uint64_t maintenant) {
    while (c.phase == Connexion::Phase::Ecriture) {
      // A loop, not a single test, so that empty pieces are skipped: after the head, an empty body
      // has 0 >= 0 and the index goes straight on to 2.
      while (c.morceau < c.pieces() && c.decalage >= c.piece(c.morceau).size()) {
        ++c.morceau;
        c.decalage = 0;
      }
      if (c.morceau >= c.pieces()) {
        // Ends only the sending side; the connection stays readable so that drainer can absorb
        // late bytes.
        sock::fermerEcriture(c.fd);
        c.phase = Connexion::Phase::Fermeture;
        c.activite = maintenant;
        // Swapping with an empty string releases the memory, where clear() could keep the capacity
        // for the whole closing phase.
        std::string().swap(c.entete);
        std::string().swap(c.corps);
        c.suite.clear();
        return;
      }
      auto source = c.piece(c.morceau).substr(c.decalage);
      auto ecrit = sock::ecrire(c.fd, source.data(), source.size());
      if (ecrit.etat == sock::Etat::Attente) return;
      if (ecrit.etat != sock::Etat::Octets) {
        fermerConnexion(id);
        return;
      }
      // A write may take only part of the piece: after 400 of 1000 bytes, the next one starts at
      // offset 400.
      c.decalage += ecrit.n;
      c.activite = maintenant;
    }
  };
  // Leaves activite alone, so a client that keeps sending cannot extend the closing delay.
  auto drainer = [&](std::uint64_t id, Connexion& c) {
    char morceau[kTailleMorceau];
    for (int tour = 0; tour < 16; ++tour) {
      auto lu = sock::lire(c.fd, morceau, sizeof morceau);
      if (lu.etat == sock::Etat::Attente) return;
      if (lu.etat != sock::Etat::Octets) {
        fermerConnexion(id);
        return;
      }
    }
  };
  // Room for one more: drop a connection that is closing, else the oldest one still sending.
  auto faireDeLaPlace = [&]() {
    std::uint64_t victime = 0, plusAncienne = UINT64_MAX;
    for (auto& [id, c] : connexions) {
      if (c.phase == Connexion::Phase::Fermeture) {
        victime = id;
        break;
      }
      if (c.phase == Connexion::Phase::Lecture && c.ouverture < plusAncienne) {
        plusAncienne = c.ouverture;
        victime = id;
      }
    }
    // Every connection is being handled or answered; none of those is sacrificed, and the caller
    // closes the newcomer when the table is full.
    if (victime == 0) return false;
    fermerConnexion(victime);
    return true;
  };

  std::vector<sock::Attente> entrees;
  std::vector<std::uint64_t> ids;
  while (!forcer_) {
    if (!enService_ && ecoute_ >= 0) {
      sock::fermer(ecoute_);
      ecoute_ = -1;
    }
    // After arreter, the loop lives on until the connections already accepted are finished.
    if (ecoute_ < 0 && connexions.empty()) break;

    auto avant = instant();
    entrees.clear();
    ids.clear();
    entrees.push_back({reveilLecture_, true, false});
    bool ecouter = ecoute_ >= 0 && avant >= pauseAccept;
    if (ecouter) entrees.push_back({ecoute_, true, false});
    for (auto& [id, c] : connexions) {
      // Not watched while a worker has the request: unread bytes would only wake the loop for
      // nothing.
      if (c.phase == Connexion::Phase::Traitement) continue;
      entrees.push_back({c.fd, c.phase != Connexion::Phase::Ecriture, c.phase == Connexion::Phase::Ecriture});
      ids.push_back(id);
    }
    sock::attendre(entrees, kAttenteBoucleMs);
    auto maintenant = instant();

    // Emptied before the queue is taken: an answer pushed after the swap then leaves a fresh
    // wake-up. In the other order its signal could be swallowed and the answer would wait for the
    // time-out.
    if (entrees[0].pretLecture) sock::viderReveil({reveilLecture_, reveilEcriture_});
    std::deque<std::unique_ptr<Travail>> termines;
    {
      std::lock_guard verrou(fileVerrou_);
      termines.swap(traites_);
    }
    for (auto& travail : termines) {
      auto it = connexions.find(travail->id);
      if (it == connexions.end()) continue;
      auto& c = it->second;
      c.entete = enteteReponse(travail->reponse);
      c.corps = std::move(travail->reponse.corps);
      c.suite = std::move(travail->reponse.suite);
      c.morceau = 0;
      c.decalage = 0;
      c.phase = Connexion::Phase::Ecriture;
      c.activite = c.debutEcriture = maintenant;
      // Tries to send at once instead of waiting a round for the socket to be reported writable.
      ecrireConnexion(travail->id, c, maintenant);
    }

    // Connections follow the wake-up entry and, when it is watched, the listener. With the
    // listener, entrees[2] matches ids[0]; without it, entrees[1] does.
    std::size_t premiere = 1;
    if (ecouter) {
      premiere = 2;
      if (entrees[1].pretLecture) {
        for (int tour = 0; tour < 64; ++tour) {
          sock::Descripteur fd = sock::kInvalide;
          auto resultat = sock::accepter(ecoute_, fd);
          if (resultat == sock::Acceptation::Rien) break;
          if (resultat == sock::Acceptation::Erreur) {
            // Usually out of descriptors: free one and let the backlog wait a moment.
            faireDeLaPlace();
            pauseAccept = maintenant + kPauseErreurAcceptMs;
            break;
          }
          if (connexions.size() >= limites_.maxConnexions && !faireDeLaPlace()) {
            sock::fermer(fd);
            continue;
          }
          // Has no entry in this round's wait list, so its first read comes in a later round.
          connexions.emplace(prochainId++, Connexion{fd, Connexion::Phase::Lecture, maintenant, maintenant});
        }
      }
    }

    for (std::size_t i = premiere; i < entrees.size(); ++i) {
      auto id = ids[i - premiere];
      auto it = connexions.find(id);
      // May have been closed since the wait, by a failed write or to make room for a newcomer.
      if (it == connexions.end()) continue;
      auto& c = it->second;
      if (entrees[i].rompu) {
        fermerConnexion(id);
        continue;
      }
      if (entrees[i].pretLecture && c.phase == Connexion::Phase::Lecture) {
        lireConnexion(id, c, maintenant);
      } else if (entrees[i].pretLecture && c.phase == Connexion::Phase::Fermeture) {
        drainer(id, c);
      } else if (entrees[i].pretEcriture && c.phase == Connexion::Phase::Ecriture) {
        ecrireConnexion(id, c, maintenant);
      }
    }

    std::vector<std::uint64_t> expirees;
    for (auto& [id, c] : connexions) {
      auto inactif = maintenant - c.activite;
      switch (c.phase) {
        case Connexion::Phase::Lecture:
          if (!c.cadreur.enteteLue()) {
            // Two limits, because silence alone is not enough: with the defaults, a byte every 4
            // seconds never reaches 5000 ms of inactivity but is cut off past 10000 ms from the
            // opening.
            if (inactif > limites_.inactiviteMs || maintenant - c.ouverture > limites_.delaiEnteteMs)
              expirees.push_back(id);
          } else if (inactif > limites_.inactiviteMs || maintenant - c.ouverture > limites_.delaiTotalMs) {
            suivre(id, c, c.cadreur.terminer());  // a body cut short by the time-out: whatever arrived is used
          }
          break;
        case Connexion::Phase::Ecriture:
          // Counted from the start of the answer, so the time spent reading the request or in a
          // worker is not charged to it.
          if (inactif > limites_.inactiviteMs || maintenant - c.debutEcriture > limites_.delaiTotalMs)
            expirees.push_back(id);
          break;
        case Connexion::Phase::Fermeture:
          if (inactif > kFermetureMs) expirees.push_back(id);
          break;
        case Connexion::Phase::Traitement: break;
      }
    }
    for (auto id : expirees) fermerConnexion(id);
  }
  // Finds connections only after a forced stop; a normal one leaves the table empty.
  for (auto& [id, c] : connexions) sock::fermer(c.fd);
  if (ecoute_ >= 0) sock::fermer(ecoute_);
  ecoute_ = -1;
  fini_ = true;
}

}  // namespace talven::lan
