// Command bridge: the one door from the page to the host.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talven::bridge {

// Outcome of one command: a text (or nothing) on success, a French error text
// on failure. Exceptions never cross the bridge.
struct Resultat {
  bool ok = true;
  std::optional<std::string> valeur;
  std::string erreur;

  static Resultat succes(std::string valeur) { return {true, std::move(valeur), {}}; }
  static Resultat rien() { return {true, std::nullopt, {}}; }
  static Resultat echec(std::string erreur) { return {false, std::nullopt, std::move(erreur)}; }
};

enum class TypeArgument {
  Texte,    // JSON string
  Booleen,  // JSON true/false
  Port,     // JSON integer 0..65535
};

struct Argument {
  std::string cle;
  TypeArgument type;
};

struct Commande {
  std::string nom;
  std::vector<Argument> arguments;
  // A heavy command runs on a worker thread so the window's event loop never
  // waits on it; its reply arrives later.
  bool lourde = false;
  std::function<Resultat(const nlohmann::json& args)> executer;
};

using Repondre = std::function<void(Resultat)>;

class Dispatcher {
 public:
  void enregistrer(Commande commande);
  bool connait(std::string_view nom) const;

  // Checks the name (exact, case-sensitive) and every declared argument, then
  // runs the command. `repondre` is called exactly once; for a heavy command it
  // is called from the worker thread (the caller marshals it back if needed). The
  // worker shares the command, so it may outlive the dispatcher.
  void invoquer(std::string_view nom, const nlohmann::json& args, Repondre repondre) const;

  // Same checks, everything inline: for tests and for callers already off the
  // window thread.
  Resultat invoquerSync(std::string_view nom, const nlohmann::json& args) const;

 private:
  std::map<std::string, std::shared_ptr<const Commande>, std::less<>> commandes_;
};

}  // namespace talven::bridge
