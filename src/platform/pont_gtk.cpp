/*
 * Carries commands from the page's JavaScript to the dispatcher and returns each result through a
 * promise. The injected script posts a call as a JSON string; the native handler checks the page
 * address and the message, then dispatches the command with a callback. That callback hands the
 * result to the main loop, which settles the promise. References to the reply and its context are
 * held from dispatch to that last step, so the callback must run exactly once.
 */
#include "platform/pont_gtk.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace talven::platform {
namespace {

// The injected script and the signal detail in installerPont spell out this same name; all three
// must change together.
constexpr const char* kCanal = "talven";

// Injected at document start. invoke() resolves with the command's text (or
// undefined) and rejects with its French error text, as a plain string.
constexpr const char* kScriptPont = R"JS((() => {
  const canal = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.talven;
  if (!canal) return;
  const hote = Object.freeze({
    invoke(cmd, args) {
      let message;
      try {
        message = JSON.stringify({ cmd: String(cmd), args: args === undefined ? {} : args });
      } catch (e) {
        return Promise.reject('Arguments illisibles pour la commande ' + String(cmd) + '.');
      }
      return canal.postMessage(message).then(
        (valeur) => (valeur === null || valeur === undefined ? undefined : String(valeur)),
        (erreur) => Promise.reject(erreur && typeof erreur === 'object' && 'message' in erreur ? String(erreur.message) : String(erreur)),
      );
    },
  });
  Object.defineProperty(window, '__TALVEN_HOTE__', { value: hote, enumerable: false, configurable: false, writable: false });
})();)JS";

struct EtatPont {
  const bridge::Dispatcher* dispatcher;
  // Address of the caller's pointer: executerFenetre installs the bridge before it creates the
  // view, so the pointer is read afresh for each message.
  WebKitWebView** vue;
};

// Owns one reference to the reply and one to the context; terminerReponse releases both.
struct ReponseEnAttente {
  WebKitScriptMessageReply* reponse;
  JSCContext* contexte;
  bridge::Resultat resultat;
};

// WebKit objects belong to the main thread: a reply computed on a worker is
// handed back to the main loop before it completes the page's promise.
gboolean terminerReponse(gpointer donnees) {
  auto* attente = static_cast<ReponseEnAttente*>(donnees);
  if (attente->resultat.ok) {
    JSCValue* valeur = nullptr;
    if (attente->resultat.valeur) {
      gchar* texte =
          g_utf8_make_valid(attente->resultat.valeur->data(), static_cast<gssize>(attente->resultat.valeur->size()));
      valeur = jsc_value_new_string(attente->contexte, texte);
      g_free(texte);
    } else {
      // Success without text travels as null, which the page script turns into undefined.
      valeur = jsc_value_new_null(attente->contexte);
    }
    webkit_script_message_reply_return_value(attente->reponse, valeur);
    g_object_unref(valeur);
  } else {
    gchar* texte = g_utf8_make_valid(attente->resultat.erreur.c_str(), -1);
    webkit_script_message_reply_return_error_message(attente->reponse, texte);
    g_free(texte);
  }
  webkit_script_message_reply_unref(attente->reponse);
  g_object_unref(attente->contexte);
  delete attente;
  // Must not run again: the struct behind `donnees` is already deleted.
  return G_SOURCE_REMOVE;
}

gboolean recevoirMessage(WebKitUserContentManager*, JSCValue* valeur, WebKitScriptMessageReply* reponse,
                         gpointer donnees) {
  auto* etat = static_cast<EtatPont*>(donnees);
  // Only our own pages get the bridge: a page navigated elsewhere cannot call the host.
  const gchar* adresse = *etat->vue ? webkit_web_view_get_uri(*etat->vue) : nullptr;
  if (adresse == nullptr || !g_str_has_prefix(adresse, kOriginePage)) {
    webkit_script_message_reply_return_error_message(reponse, "Pont de l'application indisponible pour cette page.");
    return TRUE;
  }
  nlohmann::json message;
  if (jsc_value_is_string(valeur)) {
    gchar* texte = jsc_value_to_string(valeur);
    // With exceptions off, bad JSON gives a discarded value, and a message that is not a string
    // leaves null; the object check below refuses both.
    message = nlohmann::json::parse(texte, nullptr, false);
    g_free(texte);
  }
  if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
    webkit_script_message_reply_return_error_message(reponse, "Message du pont illisible.");
    return TRUE;
  }
  auto commande = message["cmd"].get<std::string>();
  auto args = message.contains("args") ? message["args"] : nlohmann::json::object();

  // The answer may come after this handler returns, so the reply and context need their own
  // references before the dispatch.
  webkit_script_message_reply_ref(reponse);
  auto* contexte = JSC_CONTEXT(g_object_ref(jsc_value_get_context(valeur)));
  etat->dispatcher->invoquer(commande, args, [reponse, contexte](bridge::Resultat resultat) {
    // Runs at once if this thread owns the main context, otherwise the main loop picks it up.
    g_main_context_invoke(nullptr, terminerReponse, new ReponseEnAttente{reponse, contexte, std::move(resultat)});
  });
  return TRUE;
}

}  // namespace

void installerPont(WebKitUserContentManager* gestionnaire, WebKitWebView** vue, const bridge::Dispatcher& dispatcher) {
  auto* etat = new EtatPont{&dispatcher, vue};  // lives as long as the window
  // Connected before the channel is registered, so no message can arrive without a listener.
  g_signal_connect(gestionnaire, "script-message-with-reply-received::talven", G_CALLBACK(recevoirMessage), etat);
  webkit_user_content_manager_register_script_message_handler_with_reply(gestionnaire, kCanal, nullptr);

  const gchar* origines[] = {"talven://app/*", nullptr};
  WebKitUserScript* script = webkit_user_script_new(kScriptPont, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, origines, nullptr);
  webkit_user_content_manager_add_script(gestionnaire, script);
  webkit_user_script_unref(script);
}

}  // namespace talven::platform
