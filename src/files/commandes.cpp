/*
 * Binds the page's command names to the file services. Each registration declares its argument
 * keys and JSON types, says whether it runs on a worker, and gives a lambda that unpacks the
 * arguments and hands back the service's result. The piecewise commands share one `progressifs`
 * object: the id returned by the first one is what the later ones use to find their save.
 */
#include "files/fichiers.h"
#include "platform/chemins.h"

namespace talven::files {

// The lambdas hold their own copy of `ouvrir` and a share of `progressifs`, because a heavy
// command may still run after the dispatcher is gone; captured references would dangle.
void enregistrerCommandes(bridge::Dispatcher& dispatcher, Ouvreur ouvrir,
                          std::shared_ptr<EnregistrementsProgressifs> progressifs) {
  using bridge::TypeArgument;
  // Decoding and writing a large backup is heavy: it runs off the window's thread.
  dispatcher.enregistrer({
      "enregistrer_fichier_local",
      {{"dossierApp", TypeArgument::Texte},
       {"nomFichier", TypeArgument::Texte},
       {"contenuBase64", TypeArgument::Texte},
       {"ouvrirApres", TypeArgument::Booleen}},
      true,
      [ouvrir](const nlohmann::json& args) {
        // `at` and `get` throw on a missing key or a wrong type. The dispatcher checks only the
        // declared arguments, so the keys read here must match that list exactly.
        DemandeEnregistrement demande{args.at("dossierApp").get<std::string>(),
                                      args.at("nomFichier").get<std::string>(),
                                      args.at("contenuBase64").get<std::string>(), args.at("ouvrirApres").get<bool>()};
        return enregistrerFichierLocal(demande, platform::dossierBaseEnregistrement(), ouvrir);
      },
  });
  // Each piece is decoded and written off the window's thread, in the order the page sends them.
  dispatcher.enregistrer({
      "commencer_fichier_local",
      {{"dossierApp", TypeArgument::Texte}, {"nomFichier", TypeArgument::Texte}},
      true,
      [progressifs](const nlohmann::json& args) {
        return progressifs->commencer(args.at("dossierApp").get<std::string>(),
                                      args.at("nomFichier").get<std::string>(), platform::dossierBaseEnregistrement());
      },
  });
  dispatcher.enregistrer({
      "ajouter_fichier_local",
      {{"id", TypeArgument::Texte}, {"contenuBase64", TypeArgument::Texte}},
      true,
      [progressifs](const nlohmann::json& args) {
        return progressifs->ajouter(args.at("id").get<std::string>(), args.at("contenuBase64").get<std::string>());
      },
  });
  dispatcher.enregistrer({
      "terminer_fichier_local",
      {{"id", TypeArgument::Texte}, {"ouvrirApres", TypeArgument::Booleen}},
      true,
      [progressifs, ouvrir](const nlohmann::json& args) {
        return progressifs->terminer(args.at("id").get<std::string>(), args.at("ouvrirApres").get<bool>(), ouvrir);
      },
  });
  dispatcher.enregistrer({
      "abandonner_fichier_local",
      {{"id", TypeArgument::Texte}},
      true,
      [progressifs](const nlohmann::json& args) { return progressifs->abandonner(args.at("id").get<std::string>()); },
  });
  // Runs inline: it only checks the text and passes it to `ouvrir`.
  dispatcher.enregistrer({
      "ouvrir_url_externe",
      {{"url", TypeArgument::Texte}},
      false,
      [ouvrir](const nlohmann::json& args) { return ouvrirUrlExterne(args.at("url").get<std::string>(), ouvrir); },
  });
  // Has no failure reply, since the reading falls back to a fixed text.
  dispatcher.enregistrer({
      "lire_source_appareil",
      {},
      false,
      [](const nlohmann::json&) { return bridge::Resultat::succes(lireSourceAppareil()); },
  });
}

}  // namespace talven::files
