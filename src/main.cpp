#include <cstdio>

int main() {
  std::fprintf(stderr, "Erreur au démarrage de l'application TALVEN\n");
  return 1;
}
