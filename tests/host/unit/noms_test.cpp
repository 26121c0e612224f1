/*
 * Cleans file and folder names so that they stay inside the target folder, and falls back to the
 * default given by the caller when nothing usable is left.
 */
#include "files/noms.h"

#include <gtest/gtest.h>

namespace {

struct Cas {
  const char* nom;
  const char* attendu;
};

TEST(AssainirNom, GardeLeNomDansLeDossierCible) {
  // The ".." check applies after the outer dots are trimmed: "../secret.pdf" becomes "_secret.pdf"
  // and is kept, while "a..b.pdf" still holds ".." and gives the default. "é" takes two bytes in
  // UTF-8 but yields one "_".
  const Cas cas[] = {
      // kept as is
      {"facture-2024_01.pdf", "facture-2024_01.pdf"},
      {"Sauvegarde TALVEN.json", "Sauvegarde TALVEN.json"},
      // separators never survive
      {"../secret.pdf", "_secret.pdf"},
      {"..\\secret.pdf", "_secret.pdf"},
      {"a/b\\c.pdf", "a_b_c.pdf"},
      {"/etc/passwd", "_etc_passwd"},
      // ".." anywhere after sanitising → default
      {"..", "document-talven.pdf"},
      {"a..b.pdf", "document-talven.pdf"},
      {"....", "document-talven.pdf"},
      // leading and trailing dots and blanks
      {".cache", "cache"},
      {"  rapport.pdf  ", "rapport.pdf"},
      {"fin.", "fin"},
      {" . ", "document-talven.pdf"},
      // one "_" per character, accented letters included
      {"réparation é.pdf", "r_paration _.pdf"},
      {"Ça coûte 5€.pdf", "_a co_te 5_.pdf"},
      {"tab\tnl\n.pdf", "tab_nl_.pdf"},
      // empty → default
      {"", "document-talven.pdf"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(talven::files::assainirNom(c.nom, "document-talven.pdf"), c.attendu) << "nom : « " << c.nom << " »";
  }
}

TEST(AssainirNom, DossierVideOuDouteuxDonneTalven) {
  // "../.." loses its outer dots and keeps "_" for the separator: not empty, so no default.
  const Cas cas[] = {
      {"", "TALVEN"}, {"   ", "TALVEN"}, {"..", "TALVEN"}, {"TALVEN Atelier Mobile Pro", "TALVEN Atelier Mobile Pro"},
      {"../..", "_"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(talven::files::assainirNom(c.nom, "TALVEN"), c.attendu) << "dossier : « " << c.nom << " »";
  }
}

}  // namespace
