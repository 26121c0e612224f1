/*
 * Runs named commands on JSON arguments: the name is looked up, the declared arguments are
 * checked, then the command is called with its exceptions turned into failure results. A command
 * not marked lourde answers on the caller's thread before invoquer returns, while a lourde one
 * answers from a detached thread. Refusals are answered on the caller's thread in both cases.
 */
#include "bridge/bridge.h"

#include <exception>
#include <system_error>
#include <thread>

namespace talven::bridge {
namespace {

std::string libelleType(TypeArgument type) {
  switch (type) {
    case TypeArgument::Texte: return "un texte";
    case TypeArgument::Booleen: return "un booléen";
    case TypeArgument::Port: return "un entier de 0 à 65535";
  }
  return "une valeur";
}

bool typeConforme(const nlohmann::json& valeur, TypeArgument type) {
  switch (type) {
    case TypeArgument::Texte: return valeur.is_string();
    case TypeArgument::Booleen: return valeur.is_boolean();
    case TypeArgument::Port:
      // A JSON integer may be stored as unsigned or signed, so each is range-checked in its own
      // type. A float such as 8080.0 is refused.
      if (valeur.is_number_unsigned()) return valeur.get<std::uint64_t>() <= 65535;
      if (valeur.is_number_integer()) {
        auto n = valeur.get<std::int64_t>();
        return n >= 0 && n <= 65535;
      }
      return false;
  }
  return false;
}

// Returns the refusal text, or nothing when the arguments fit the command.
std::optional<std::string> verifierArguments(const Commande& commande, const nlohmann::json& args) {
  // Stops at the first misfit. Undeclared arguments are ignored, and a command that declares none
  // accepts any JSON value.
  for (const auto& argument : commande.arguments) {
    if (!args.is_object() || !args.contains(argument.cle)) {
      return "Argument manquant « " + argument.cle + " » pour la commande " + commande.nom + ".";
    }
    if (!typeConforme(args.at(argument.cle), argument.type)) {
      return "Argument « " + argument.cle + " » invalide pour la commande " + commande.nom + " : " +
             libelleType(argument.type) + " est attendu.";
    }
  }
  return std::nullopt;
}

// Nothing the command throws gets past this point; an exception escaping a detached thread would
// end the process.
Resultat executerProtege(const Commande& commande, const nlohmann::json& args) {
  try {
    return commande.executer(args);
  } catch (const std::exception& e) {
    return Resultat::echec(std::string("Erreur interne de la commande ") + commande.nom + " : " + e.what());
  } catch (...) {
    return Resultat::echec("Erreur interne de la commande " + commande.nom + ".");
  }
}

}  // namespace

void Dispatcher::enregistrer(Commande commande) {
  // Copied first, because commande is moved from in the call below. Registering a name again
  // replaces its command.
  auto nom = commande.nom;
  commandes_.insert_or_assign(std::move(nom), std::make_shared<const Commande>(std::move(commande)));
}

bool Dispatcher::connait(std::string_view nom) const { return commandes_.find(nom) != commandes_.end(); }

// Runs on the calling thread even for a lourde command.
Resultat Dispatcher::invoquerSync(std::string_view nom, const nlohmann::json& args) const {
  auto it = commandes_.find(nom);
  if (it == commandes_.end()) return Resultat::echec("Commande inconnue : " + std::string(nom) + ".");
  if (auto refus = verifierArguments(*it->second, args)) return Resultat::echec(*refus);
  return executerProtege(*it->second, args);
}

void Dispatcher::invoquer(std::string_view nom, const nlohmann::json& args, Repondre repondre) const {
  auto it = commandes_.find(nom);
  // An unknown name also goes to invoquerSync, which words the refusal.
  if (it == commandes_.end() || !it->second->lourde) {
    repondre(invoquerSync(nom, args));
    return;
  }
  if (auto refus = verifierArguments(*it->second, args)) {
    repondre(Resultat::echec(*refus));
    return;
  }
  // The worker owns what it uses: the dispatcher may be gone before it finishes.
  std::shared_ptr<const Commande> commande = it->second;
  try {
    // Captures are copies: args refers to the caller's value, and the catch below still needs
    // repondre if no thread starts.
    std::thread([commande, args, repondre]() { repondre(executerProtege(*commande, args)); }).detach();
  } catch (const std::system_error& e) {
    // Running inline would hold the window's event loop for the whole command.
    repondre(Resultat::echec("Fil de travail indisponible pour la commande " + commande->nom + " : " + e.what()));
  }
}

}  // namespace talven::bridge
