// The LAN commands of the bridge.
#include "lan/lan.h"
#include "lan/runtime.h"

namespace talven::lan {

void enregistrerCommandes(bridge::Dispatcher& dispatcher, std::shared_ptr<Runtime> runtime) {
  using bridge::Argument;
  using bridge::Resultat;
  using bridge::TypeArgument;
  // Starting parses and applies a whole snapshot, and publishing does the same: both run
  // on a worker thread so a large snapshot never holds the window's event loop.
  dispatcher.enregistrer({"demarrer_serveur_wifi",
                          {Argument{"port", TypeArgument::Port}, Argument{"snapshotJson", TypeArgument::Texte}},
                          true,
                          [runtime](const json& args) {
                            auto port = static_cast<std::uint16_t>(args.at("port").get<std::uint64_t>());
                            return runtime->demarrer(port, args.at("snapshotJson").get_ref<const std::string&>());
                          }});
  dispatcher.enregistrer({"arreter_serveur_wifi", {}, false, [runtime](const json&) {
                            runtime->arreter();
                            return Resultat::rien();
                          }});
  dispatcher.enregistrer(
      {"etat_serveur_wifi", {}, false, [runtime](const json&) { return Resultat::succes(runtime->statut()); }});
  dispatcher.enregistrer(
      {"maj_snapshot_wifi", {Argument{"snapshotJson", TypeArgument::Texte}}, true, [runtime](const json& args) {
         return runtime->majSnapshot(args.at("snapshotJson").get_ref<const std::string&>());
       }});
  dispatcher.enregistrer({"tirer_mutations_wifi", {}, false, [runtime](const json&) {
                            return Resultat::succes(runtime->tirerMutations());
                          }});
  // The host's word that a collaborator's change waits: the page pulls at once rather than
  // at its next tick. Answered on a worker thread, at the latest after a while without one.
  dispatcher.enregistrer({"attendre_mutations_wifi", {}, true, [runtime](const json&) {
                            return Resultat::succes(runtime->attendreMutations(std::chrono::seconds(20)));
                          }});
  dispatcher.enregistrer(
      {"revoquer_session_wifi", {Argument{"token", TypeArgument::Texte}}, false, [runtime](const json& args) {
         runtime->revoquerSession(args.at("token").get_ref<const std::string&>());
         return Resultat::rien();
       }});
}

}  // namespace talven::lan
