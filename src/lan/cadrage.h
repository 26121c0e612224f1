// Request framing on bytes: the chunks read from one connection in, and out either a
// complete request, "more bytes needed", or a refusal. No socket here, so the listener,
// the tests and the fuzzer all drive the same code.
#pragma once

#include "lan/http.h"

#include <optional>
#include <string>
#include <string_view>

namespace talven::lan {

enum class Cadrage {
  Suite,     // more bytes are needed
  Complete,  // prendre() hands the request over
  Refusee,   // the connection is closed without an answer
};

// Why a request was refused. None of them is answered: a client that cannot frame a
// request would not read an answer either, and an answer costs the server a write.
enum class MotifRefus {
  Aucun,
  EnteteTropLongue,      // no "\r\n\r\n" while at most kLimiteEntete bytes had arrived
  LigneRequeteInvalide,  // the request line lacks a method or a target
  FluxInterrompu,        // the connection ended (or timed out) before the head did
};

class Cadreur {
 public:
  // Appends one chunk as read from the connection.
  Cadrage ajouter(std::string_view morceau);
  // The connection ended or its time ran out: a request whose head is complete is used
  // with whatever body arrived; before that, the request is refused.
  Cadrage terminer();

  Cadrage etat() const { return etat_; }
  MotifRefus motif() const { return motif_; }
  bool enteteLue() const { return requete_.has_value(); }
  // The complete request (body cut to its Content-Length); bytes past it are dropped:
  // one request per connection.
  Requete prendre();

 private:
  Cadrage refuser(MotifRefus motif);

  std::string tampon_;              // the head while it is incomplete
  std::optional<Requete> requete_;  // once the head is parsed
  Cadrage etat_ = Cadrage::Suite;
  MotifRefus motif_ = MotifRefus::Aucun;
};

}  // namespace talven::lan
