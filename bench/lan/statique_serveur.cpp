// The real LAN server serving one small static page, for the wrk comparison with nginx;
// or, with "--page", the page application embedded in the executable, as phones load it.
// Usage: lan_bench_statique <port> <file> | lan_bench_statique <port> --page
//        (runs until killed; prints the status record with the bound port)
#include "lan/runtime.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

using namespace talven::lan;

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::ifstream flux(argv[2], std::ios::binary);
  std::ostringstream tampon;
  tampon << flux.rdbuf();
  auto octets = tampon.str();
  ::unsetenv("LOCALAPPDATA");
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  ResolveurAssets page = [octets](std::string_view chemin) -> std::optional<talven::assets::Asset> {
    if (chemin != "/page.html") return std::nullopt;
    return talven::assets::Asset{octets, "text/html; charset=utf-8"};
  };
  OptionsRuntime options;
  options.dossierSecours = "";
  Runtime runtime(std::string_view(argv[2]) == "--page" ? ResolveurAssets(talven::assets::resoudre) : page, options);
  auto resultat = runtime.demarrer(static_cast<std::uint16_t>(std::atoi(argv[1])), "{}");
  if (!resultat.ok) {
    std::fprintf(stderr, "%s\n", resultat.erreur.c_str());
    return 1;
  }
  std::printf("%s\n", resultat.valeur->c_str());
  std::fflush(stdout);
  sigset_t signaux;
  sigemptyset(&signaux);
  sigaddset(&signaux, SIGTERM);
  sigaddset(&signaux, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signaux, nullptr);
  int recu = 0;
  sigwait(&signaux, &recu);
  return 0;
}
