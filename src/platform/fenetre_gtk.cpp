#include "platform/fenetre.h"
#include "platform/pont_gtk.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <webkit2/webkit2.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

namespace talven::platform {
namespace {

constexpr const char* kSchema = "talven";

struct EtatFenetre {
  ResolveurAssets resolveur;
  std::function<std::optional<std::pair<double, double>>()> papierSuivant;
  WebKitWebView* vue = nullptr;
  GtkWidget* fenetre = nullptr;
  bool fermeture = false;
};

// A page that does not answer still lets the window close after this long.
constexpr guint kDelaiViderStockageMs = 3000;
// Helper processes that do not end still let the executable return after this long.
constexpr auto kDelaiAuxiliaires = std::chrono::seconds(5);

bool affichageOuvert = false;
// The open window, parent of the dialogs the page asks for.
GtkWidget* fenetrePrincipale = nullptr;

void servirAsset(WebKitURISchemeRequest* requete, gpointer donnees) {
  auto* etat = static_cast<EtatFenetre*>(donnees);
  const gchar* chemin = webkit_uri_scheme_request_get_path(requete);
  std::string cle = (chemin != nullptr && *chemin != '\0') ? chemin : "/";
  if (cle == "/") cle = "/index.html";
  auto asset = etat->resolveur(cle);
  if (!asset) {
    GError* erreur = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Fichier introuvable : %s", cle.c_str());
    webkit_uri_scheme_request_finish_error(requete, erreur);
    g_error_free(erreur);
    return;
  }
  auto* octets = new std::string(std::move(asset->octets));
  GBytes* donneesFlux = g_bytes_new_with_free_func(
      octets->data(), octets->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, octets);
  GInputStream* flux = g_memory_input_stream_new_from_bytes(donneesFlux);
  // WebKit wants a bare MIME type here; our pages declare their charset themselves.
  auto mime = asset->mime.substr(0, asset->mime.find(';'));
  WebKitURISchemeResponse* reponse =
      webkit_uri_scheme_response_new(flux, static_cast<gint64>(g_bytes_get_size(donneesFlux)));
  webkit_uri_scheme_response_set_content_type(reponse, mime.c_str());
  webkit_uri_scheme_response_set_status(reponse, 200, nullptr);
  webkit_uri_scheme_request_finish_with_response(requete, reponse);
  g_object_unref(reponse);
  g_object_unref(flux);
  g_bytes_unref(donneesFlux);
}

GdkPixbuf* chargerImage(const ResolveurAssets& resolveur, const char* chemin) {
  auto asset = resolveur(chemin);
  if (!asset) return nullptr;
  GdkPixbufLoader* chargeur = gdk_pixbuf_loader_new();
  GdkPixbuf* image = nullptr;
  if (gdk_pixbuf_loader_write(chargeur, reinterpret_cast<const guchar*>(asset->octets.data()), asset->octets.size(),
                              nullptr) &&
      gdk_pixbuf_loader_close(chargeur, nullptr)) {
    image = gdk_pixbuf_loader_get_pixbuf(chargeur);
    if (image != nullptr) g_object_ref(image);
  } else {
    gdk_pixbuf_loader_close(chargeur, nullptr);
  }
  g_object_unref(chargeur);
  return image;
}

void poserIcones(GtkWindow* fenetre, const ResolveurAssets& resolveur) {
  GList* icones = nullptr;
  for (const char* chemin :
       {"/favicon-16x16.png", "/favicon-32x32.png", "/icon-192.png", "/icon-256.png", "/icon-512.png"}) {
    if (GdkPixbuf* image = chargerImage(resolveur, chemin)) icones = g_list_append(icones, image);
  }
  if (icones != nullptr) gtk_window_set_icon_list(fenetre, icones);
  g_list_free_full(icones, g_object_unref);
}

WebKitWebView* fournirVueAutomatisee(WebKitAutomationSession*, gpointer donnees) {
  return static_cast<EtatFenetre*>(donnees)->vue;
}

void demarrerAutomatisation(WebKitWebContext*, WebKitAutomationSession* session, gpointer donnees) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "talven-atelier");
  webkit_application_info_set_version(info, 1, 0, 1);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(fournirVueAutomatisee), donnees);
}

struct AttenteStockage {
  GMainLoop* boucle;
  int references = 2;  // the waiting caller and the page's answer, whichever comes last frees
};

void relacherAttente(AttenteStockage* attente) {
  if (--attente->references > 0) return;
  g_main_loop_unref(attente->boucle);
  delete attente;
}

void stockageVide(GObject* vue, GAsyncResult* resultat, gpointer donnees) {
  auto* attente = static_cast<AttenteStockage*>(donnees);
  if (JSCValue* valeur = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(vue), resultat, nullptr))
    g_object_unref(valeur);
  g_main_loop_quit(attente->boucle);
  relacherAttente(attente);
}

// WebKit's web process sends localStorage writes to its network process, which commits
// them when it shuts down with us; a write still in flight when the process ends is lost.
// Storage messages from a page are handled in order, so one IndexedDB round trip proves
// the network process holds every earlier write before the window goes.
void attendreStockagePage(WebKitWebView* vue) {
  auto* attente = new AttenteStockage{g_main_loop_new(nullptr, FALSE)};
  webkit_web_view_call_async_javascript_function(vue, "await indexedDB.databases(); return true;", -1, nullptr, nullptr,
                                                 nullptr, nullptr, stockageVide, attente);
  guint delai = g_timeout_add(
      kDelaiViderStockageMs,
      [](gpointer d) {
        g_main_loop_quit(static_cast<GMainLoop*>(d));
        return G_SOURCE_REMOVE;
      },
      attente->boucle);
  if (attente->references == 2) g_main_loop_run(attente->boucle);
  g_source_remove(delai);
  relacherAttente(attente);
}

// Our own children still running (not yet ended, zombies aside), read from /proc.
int enfantsVivants() {
  int vivants = 0;
  auto moi = ::getpid();
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/proc", ec), fin; !ec && it != fin; it.increment(ec)) {
    auto nom = it->path().filename().string();
    if (nom.empty() || nom.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(it->path() / "stat");
    std::string texte((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // "pid (comm) state ppid ...": the command may hold blanks, so read after its last ')'.
    auto parenthese = texte.rfind(')');
    if (parenthese == std::string::npos) continue;
    std::istringstream reste(texte.substr(parenthese + 1));
    char etat = 0;
    long parent = 0;
    if ((reste >> etat >> parent) && parent == moi && etat != 'Z') ++vivants;
  }
  return vivants;
}

// WebKit's helper processes (web content, network and storage) end once the last view
// and its context are gone; the storage process may still be committing what the page
// wrote just before the close. Returning only once they are done (within a bound) means
// a machine stopped right after the window closed has everything on disk. The main loop
// keeps turning meanwhile: WebKit talks to them and reaps them through it.
void attendreProcessusAuxiliaires() {
  auto limite = std::chrono::steady_clock::now() + kDelaiAuxiliaires;
  while (enfantsVivants() > 0 && std::chrono::steady_clock::now() < limite) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(10 * 1000);
  }
}

// Every way out (window.close(), WebDriver, the title bar's close button) comes here once.
void fermerFenetre(EtatFenetre* etat) {
  if (etat->fermeture) return;
  etat->fermeture = true;
  attendreStockagePage(etat->vue);
  gtk_widget_destroy(etat->fenetre);
}

gboolean demandeFermeture(GtkWidget*, GdkEvent*, gpointer donnees) {
  fermerFenetre(static_cast<EtatFenetre*>(donnees));
  return TRUE;
}

// A receipt or a label prints on paper of its own size with no margin: WebKit lays
// the page out on the operation's page setup and ignores the page's own rule.
gboolean appliquerPapier(WebKitWebView*, WebKitPrintOperation* operation, gpointer donnees) {
  auto* etat = static_cast<EtatFenetre*>(donnees);
  auto papier = etat->papierSuivant ? etat->papierSuivant() : std::nullopt;
  if (!papier) return FALSE;
  GtkPaperSize* taille =
      gtk_paper_size_new_custom("talven-comptoir", "Ticket", papier->first, papier->second, GTK_UNIT_MM);
  GtkPageSetup* mise = gtk_page_setup_new();
  gtk_page_setup_set_paper_size(mise, taille);
  gtk_page_setup_set_orientation(mise, GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_page_setup_set_top_margin(mise, 0, GTK_UNIT_MM);
  gtk_page_setup_set_bottom_margin(mise, 0, GTK_UNIT_MM);
  gtk_page_setup_set_left_margin(mise, 0, GTK_UNIT_MM);
  gtk_page_setup_set_right_margin(mise, 0, GTK_UNIT_MM);
  webkit_print_operation_set_page_setup(operation, mise);
  g_object_unref(mise);
  gtk_paper_size_free(taille);
  return FALSE;  // the dialog opens as for any print
}

#ifdef TALVEN_BUILD_ESSAI
// Desktop tests set TALVEN_TEST_IMPRESSION to a PDF path to see what reaches the
// printer: the print dialog that window.print() opens (for the page or the frame that
// called it) comes up with GTK's file printer chosen, writing that path, and is
// accepted as soon as that printer is listed, so no one has to click "Print" on a
// display nobody looks at. Unset, nothing is connected and the dialog is the user's.
//
// WebKit ignores window.print() in a view under WebDriver, so such a test runs the
// window without automation and hands it, in TALVEN_TEST_PILOTE, the path of a script
// that plays the user's clicks once the page has loaded. Both exist only in the test
// executable: the users' one never lets its environment run a script in the page.
gboolean accepterDialogueImpression(gpointer) {
  GList* fenetres = gtk_window_list_toplevels();
  bool accepte = false;
  for (GList* f = fenetres; f != nullptr && !accepte; f = f->next) {
    if (!GTK_IS_PRINT_UNIX_DIALOG(f->data) || !gtk_widget_get_visible(GTK_WIDGET(f->data))) continue;
    GtkPrinter* choisie = gtk_print_unix_dialog_get_selected_printer(GTK_PRINT_UNIX_DIALOG(f->data));
    if (choisie == nullptr || !gtk_printer_is_virtual(choisie)) continue;
    gtk_dialog_response(GTK_DIALOG(f->data), GTK_RESPONSE_OK);
    accepte = true;
  }
  g_list_free(fenetres);
  return accepte ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

gboolean imprimerVersFichier(WebKitWebView*, WebKitPrintOperation* operation, gpointer donnees) {
  const auto* chemin = static_cast<const std::string*>(donnees);
  GtkPrinter* fichier = nullptr;
  // The file printer's name is translated; it is the one virtual printer GTK ships.
  gtk_enumerate_printers(
      [](GtkPrinter* imprimante, gpointer trouvee) -> gboolean {
        if (!gtk_printer_is_virtual(imprimante)) return FALSE;
        *static_cast<GtkPrinter**>(trouvee) = GTK_PRINTER(g_object_ref(imprimante));
        return TRUE;
      },
      &fichier, nullptr, TRUE);
  if (fichier == nullptr) {
    std::fprintf(stderr, "Impression de test : aucune imprimante fichier\n");
    return FALSE;
  }
  GtkPrintSettings* reglages = gtk_print_settings_new();
  gtk_print_settings_set_printer(reglages, gtk_printer_get_name(fichier));
  gtk_print_settings_set(reglages, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gchar* uri = g_filename_to_uri(chemin->c_str(), nullptr, nullptr);
  gtk_print_settings_set(reglages, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  g_free(uri);
  webkit_print_operation_set_print_settings(operation, reglages);
  g_object_unref(reglages);
  g_object_unref(fichier);
  g_signal_connect(operation, "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError* erreur, gpointer) {
                     std::fprintf(stderr, "Impression de test en échec : %s\n", erreur->message);
                   }),
                   nullptr);
  // The dialog runs its own loop once this returns; the timer is served by it.
  g_timeout_add(200, accepterDialogueImpression, nullptr);
  return FALSE;
}

void lancerPilote(WebKitWebView* vue, WebKitLoadEvent evenement, gpointer donnees) {
  if (evenement != WEBKIT_LOAD_FINISHED) return;
  const auto* script = static_cast<const std::string*>(donnees);
  webkit_web_view_evaluate_javascript(vue, script->c_str(), static_cast<gssize>(script->size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}
#endif

}  // namespace

bool initialiserAffichage() {
  // The command line is not ours to interpret: GTK sees none of it.
  g_set_prgname("talven-atelier");
  g_set_application_name("TALVEN Atelier Mobile Pro");
  affichageOuvert = gtk_init_check(nullptr, nullptr);
  return affichageOuvert;
}

std::optional<std::string> executerFenetre(const ConfigFenetre& config, const bridge::Dispatcher& dispatcher,
                                           ResolveurAssets resolveur) {
  auto* etat = new EtatFenetre{std::move(resolveur), config.papierSuivant};  // lives as long as the process

  auto donnees = config.dossierDonnees / "donnees";
  auto cache = config.dossierDonnees / "cache";
  WebKitWebsiteDataManager* gestionnaireDonnees = webkit_website_data_manager_new(
      "base-data-directory", donnees.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* contexte = webkit_web_context_new_with_website_data_manager(gestionnaireDonnees);
  g_object_unref(gestionnaireDonnees);
  if (contexte == nullptr) return "contexte web indisponible";
  webkit_web_context_set_cache_model(contexte, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  // Secure and CORS-enabled: IndexedDB, storage, crypto.subtle and module scripts need it.
  webkit_web_context_register_uri_scheme(contexte, kSchema, servirAsset, etat, nullptr);
  WebKitSecurityManager* securite = webkit_web_context_get_security_manager(contexte);
  webkit_security_manager_register_uri_scheme_as_secure(securite, kSchema);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(securite, kSchema);

  if (config.automation) {
    webkit_web_context_set_automation_allowed(contexte, TRUE);
    g_signal_connect(contexte, "automation-started", G_CALLBACK(demarrerAutomatisation), etat);
  }

  WebKitUserContentManager* contenu = webkit_user_content_manager_new();
  installerPont(contenu, &etat->vue, dispatcher);

  WebKitSettings* reglages = webkit_settings_new();
  webkit_settings_set_javascript_can_access_clipboard(reglages, TRUE);
  webkit_settings_set_enable_developer_extras(reglages, FALSE);
  // Forms and lists need no GPU compositing; without it the window starts sooner,
  // uses about a quarter less memory and never shows a blank page on a weak driver.
  webkit_settings_set_hardware_acceleration_policy(reglages, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  etat->vue = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", contexte, "user-content-manager",
                                           contenu, "settings", reglages, "is-controlled-by-automation",
                                           config.automation ? TRUE : FALSE, nullptr));
  g_object_unref(reglages);
  g_object_unref(contenu);
  if (etat->vue == nullptr) return "vue web indisponible";

  GtkWidget* fenetre = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (fenetre == nullptr) return "fenêtre indisponible";
  gtk_widget_set_name(fenetre, "main");
  gtk_window_set_role(GTK_WINDOW(fenetre), "main");
  gtk_window_set_title(GTK_WINDOW(fenetre), config.titre.c_str());
  gtk_window_set_default_size(GTK_WINDOW(fenetre), config.largeur, config.hauteur);
  GdkGeometry geometrie{};
  geometrie.min_width = config.largeurMin;
  geometrie.min_height = config.hauteurMin;
  gtk_window_set_geometry_hints(GTK_WINDOW(fenetre), nullptr, &geometrie, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(GTK_WINDOW(fenetre), GTK_WIN_POS_CENTER);
  poserIcones(GTK_WINDOW(fenetre), etat->resolveur);
  etat->fenetre = fenetre;
  fenetrePrincipale = fenetre;
  g_signal_connect(fenetre, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_signal_connect(fenetre, "delete-event", G_CALLBACK(demandeFermeture), etat);
  // window.close() from the page, or WebDriver ending its session, closes the application.
  g_signal_connect_swapped(etat->vue, "close", G_CALLBACK(fermerFenetre), etat);
  // Before the test printer's handler, which runs the operation itself.
  g_signal_connect(etat->vue, "print", G_CALLBACK(appliquerPapier), etat);
#ifdef TALVEN_BUILD_ESSAI
  if (const char* sortie = std::getenv("TALVEN_TEST_IMPRESSION"); sortie != nullptr && *sortie != '\0') {
    g_signal_connect(etat->vue, "print", G_CALLBACK(imprimerVersFichier), new std::string(sortie));
  }
  if (const char* pilote = std::getenv("TALVEN_TEST_PILOTE"); pilote != nullptr && *pilote != '\0') {
    gchar* script = nullptr;
    if (g_file_get_contents(pilote, &script, nullptr, nullptr)) {
      g_signal_connect(etat->vue, "load-changed", G_CALLBACK(lancerPilote), new std::string(script));
      g_free(script);
    }
  }
#endif

  gtk_container_add(GTK_CONTAINER(fenetre), GTK_WIDGET(etat->vue));
  webkit_web_view_load_uri(etat->vue, (std::string(kOriginePage) + "index.html").c_str());
  gtk_widget_show_all(fenetre);
  gtk_main();
  // The view went with the window; the context is the last thing holding the helpers.
  g_object_unref(contexte);
  attendreProcessusAuxiliaires();
  return std::nullopt;
}

std::optional<std::filesystem::path> choisirDossierSysteme(const std::filesystem::path& initial) {
#ifdef TALVEN_BUILD_ESSAI
  if (const char* reponse = std::getenv("TALVEN_TEST_DOSSIER"); reponse != nullptr) {
    if (*reponse == '\0') return std::nullopt;
    return std::filesystem::path(reponse);
  }
#endif
  GtkWidget* dialogue = gtk_file_chooser_dialog_new(
      "Dossier des sauvegardes automatiques", fenetrePrincipale ? GTK_WINDOW(fenetrePrincipale) : nullptr,
      GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "Annuler", GTK_RESPONSE_CANCEL, "Choisir", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_modal(GTK_WINDOW(dialogue), TRUE);
  gtk_file_chooser_set_create_folders(GTK_FILE_CHOOSER(dialogue), TRUE);
  std::error_code ec;
  if (std::filesystem::is_directory(initial, ec)) {
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialogue), initial.c_str());
  }
  std::optional<std::filesystem::path> choix;
  if (gtk_dialog_run(GTK_DIALOG(dialogue)) == GTK_RESPONSE_ACCEPT) {
    if (gchar* chemin = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialogue))) {
      choix = std::filesystem::path(chemin);
      g_free(chemin);
    }
  }
  gtk_widget_destroy(dialogue);
  return choix;
}

void afficherErreurFatale(const std::string& message, const std::string& cause, bool affichageDisponible) {
  std::fprintf(stderr, "%s\n", message.c_str());
  if (!cause.empty()) std::fprintf(stderr, "Cause : %s\n", cause.c_str());
  if (!affichageDisponible || !affichageOuvert) return;
  GtkWidget* dialogue =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s", message.c_str());
  if (!cause.empty()) gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialogue), "%s", cause.c_str());
  gtk_window_set_title(GTK_WINDOW(dialogue), "TALVEN Atelier Mobile Pro");
  gtk_dialog_run(GTK_DIALOG(dialogue));
  gtk_widget_destroy(dialogue);
}

}  // namespace talven::platform
