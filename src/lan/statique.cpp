/*
 * Answers page requests with the index page, a file or a 404. servirStatique sorts application
 * routes from file names, chercherFichier asks the embedded resolver first and the fallback folder
 * second, and fichierServi picks the plain or the gzip body. The index page is marked before it
 * reaches the cache, so its compressed form carries the mark too. CacheGzip is shared between
 * requests and guards its map and byte total with one mutex.
 */
#include "lan/statique.h"

#include "lan/compression.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

namespace talven::lan {
namespace {

constexpr std::string_view kMarque = R"(<meta name="talven-wifi-host" content="1" />)";

struct Fichier {
  std::string octets;
  std::string mime;
};

bool finitPar(std::string_view s, std::string_view fin) { return s.ends_with(fin); }

// Gives nothing for a path that leaves the folder, names the folder itself or is not a regular
// file. An empty file gives an empty string, which still counts as found.
std::optional<std::string> lireDansDossier(const std::filesystem::path& dossier, std::string_view relatif) {
  namespace fs = std::filesystem;
  fs::path rel{std::string(relatif)};
  // A drive or a root would escape the folder.
  if (rel.has_root_name() || rel.has_root_directory()) return std::nullopt;
  std::error_code ec;
  auto base = fs::weakly_canonical(fs::absolute(dossier, ec), ec);
  if (ec) return std::nullopt;
  auto cible = fs::weakly_canonical(base / rel, ec);
  if (ec) return std::nullopt;
  // Symbolic links inside the folder must not lead out of it either.
  auto [finBase, _] = std::mismatch(base.begin(), base.end(), cible.begin(), cible.end());
  // The paths are compared part by part, not as text: with base /srv/dist, /srv/dist2/a.js differs
  // at the second folder and is refused, although its text begins the same way.
  if (finBase != base.end() || cible == base) return std::nullopt;
  if (!fs::is_regular_file(cible, ec)) return std::nullopt;
  std::ifstream flux(cible, std::ios::binary);
  if (!flux) return std::nullopt;
  std::ostringstream tampon;
  tampon << flux.rdbuf();
  if (flux.bad()) return std::nullopt;
  return std::move(tampon).str();
}

std::optional<Fichier> chercherFichier(const SourcesStatiques& sources, std::string_view chemin) {
  while (!chemin.empty() && chemin.front() == '/') chemin.remove_prefix(1);
  // A NUL would cut the name short when handed to the system.
  if (chemin.find("..") != std::string_view::npos || chemin.find('\0') != std::string_view::npos) return std::nullopt;
  if (chemin.empty()) return std::nullopt;
  if (sources.resolveur) {
    // The leading slashes were stripped above, so exactly one is put back: "//app.js" is looked up
    // as "/app.js".
    if (auto asset = sources.resolveur("/" + std::string(chemin)))
      return Fichier{std::move(asset->octets), std::move(asset->mime)};
  }
  if (sources.dossierSecours.empty()) return std::nullopt;
  if (auto octets = lireDansDossier(sources.dossierSecours, chemin))
    return Fichier{std::move(*octets), std::string(typeMime(chemin))};
  return std::nullopt;
}

}  // namespace

std::string_view typeMime(std::string_view chemin) {
  std::string bas(chemin);
  // Only ASCII letters are lowered, so the result does not depend on the process locale:
  // "LOGO.PNG" gives image/png.
  for (auto& c : bas)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (finitPar(bas, ".html")) return kTypeHtml;
  if (finitPar(bas, ".js") || finitPar(bas, ".mjs")) return "application/javascript; charset=utf-8";
  if (finitPar(bas, ".css")) return "text/css; charset=utf-8";
  if (finitPar(bas, ".svg")) return "image/svg+xml";
  if (finitPar(bas, ".png")) return "image/png";
  if (finitPar(bas, ".jpg") || finitPar(bas, ".jpeg")) return "image/jpeg";
  if (finitPar(bas, ".json")) return kTypeJson;
  if (finitPar(bas, ".woff2")) return "font/woff2";
  if (finitPar(bas, ".ico")) return "image/x-icon";
  return "application/octet-stream";
}

std::string marquerIndex(std::string_view html) {
  std::string texte = utf8Valide(html);
  constexpr std::string_view kFinTete = "</head>";
  // Without a closing head tag in this exact lower-case spelling, the mark goes in front of the
  // whole page instead of being dropped.
  if (texte.find(kFinTete) == std::string::npos) return std::string(kMarque) + texte;
  std::string sortie;
  sortie.reserve(texte.size() + kMarque.size());
  std::string_view reste = texte;
  for (auto pos = reste.find(kFinTete); pos != std::string_view::npos; pos = reste.find(kFinTete)) {
    sortie.append(reste.substr(0, pos)).append(kMarque).append(kFinTete);
    reste.remove_prefix(pos + kFinTete.size());
  }
  sortie.append(reste);
  return sortie;
}

std::shared_ptr<const std::string> CacheGzip::gzip(const std::string& cle, const std::string& octets) {
  {
    std::lock_guard verrou(verrou_);
    auto it = entrees_.find(cle);
    // The key alone is not enough: a file may have changed, so its bytes are compared too. A hit
    // may return null, which records that compression does not help and saves another attempt.
    if (it != entrees_.end() && it->second.octets == octets) return it->second.gzip;
  }
  // Compressed off the lock; two first readers of one file may both compress it, once.
  auto compresse = lan::gzip(octets);
  std::shared_ptr<const std::string> resultat;
  if (compresse.size() < octets.size()) resultat = std::make_shared<const std::string>(std::move(compresse));
  std::lock_guard verrou(verrou_);
  // The page's files are a few megabytes; a folder that keeps changing must not grow this.
  constexpr std::size_t kPlafond = 64u << 20;
  // Looked up again because another thread may have stored this key while the lock was released.
  // The old entry leaves total_ first; otherwise its bytes would be counted twice.
  if (auto it = entrees_.find(cle); it != entrees_.end()) {
    total_ -= it->second.octets.size() + (it->second.gzip ? it->second.gzip->size() : 0);
    entrees_.erase(it);
  }
  auto taille = octets.size() + (resultat ? resultat->size() : 0);
  // total_ counts both the original and the compressed bytes of the entries. Going past the cap
  // empties the whole map; replies already holding a compressed body keep it alive through their
  // shared_ptr.
  if (total_ + taille > kPlafond) {
    entrees_.clear();
    total_ = 0;
  }
  // An entry larger than the cap by itself is returned to the caller but not kept.
  if (taille <= kPlafond) {
    entrees_.emplace(cle, Entree{octets, resultat});
    total_ += taille;
  }
  return resultat;
}

namespace {

Reponse fichierServi(const SourcesStatiques& sources, const std::string& cle, std::string mime, std::string octets,
                     bool gzip) {
  Reponse reponse;
  reponse.typeContenu = std::move(mime);
  // Set for the plain body as well, since the same path can give either form depending on what the
  // request accepts.
  reponse.varieSelonEncodage = true;
  if (gzip && sources.cacheGzip) {
    if (auto compresse = sources.cacheGzip->gzip(cle, octets)) {
      reponse.encodage = "gzip";
      reponse.suite.push_back(std::move(compresse));
      return reponse;
    }
  }
  reponse.corps = std::move(octets);
  return reponse;
}

}  // namespace

Reponse servirStatique(const SourcesStatiques& sources, std::string_view chemin, bool gzip) {
  bool index = chemin == "/" || chemin == "/rejoindre-equipe" || chemin.starts_with("/rejoindre-equipe/");
  if (!index) {
    auto barre = chemin.rfind('/');
    auto segment = barre == std::string_view::npos ? chemin : chemin.substr(barre + 1);
    // A last segment without a dot is taken for a route of the page application: "/atelier/12"
    // gets the index page, while "/assets/app.js" is looked up as a file and may give a 404.
    index = segment.find('.') == std::string_view::npos;
  }
  if (index) {
    auto page = chercherFichier(sources, "index.html");
    if (!page) return reponseTexte(404, "index.html introuvable");
    // Every route shares the key "/index.html", so the page is compressed once rather than once
    // per route.
    return fichierServi(sources, "/index.html", std::string(kTypeHtml), marquerIndex(page->octets), gzip);
  }
  auto fichier = chercherFichier(sources, chemin);
  if (!fichier) return reponseTexte(404, "Not Found");
  return fichierServi(sources, std::string(chemin), std::move(fichier->mime), std::move(fichier->octets), gzip);
}

}  // namespace talven::lan
