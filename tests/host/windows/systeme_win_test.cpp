// Windows services: the registry read, owner-only state files, a replaced file held open
// by another program, the random source, the shell's refusal and the exclusive port.
// Winsock 2 before anything brings windows.h.
#include <winsock2.h>

#include "files/fichiers.h"
#include "lan/socket.h"
#include "platform/systeme.h"

#include "aide.h"
#include "environnement.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <regex>

namespace {

namespace fs = std::filesystem;
using talven::essais::DossierTemporaire;
using talven::essais::lireFichier;
using talven::platform::RacineRegistre;

// A key of its own under HKCU, removed afterwards.
class CleDeTest {
 public:
  CleDeTest() : nom_(L"Software\\TalvenTests\\" + std::to_wstring(::GetCurrentProcessId())) {
    ::RegCreateKeyExW(HKEY_CURRENT_USER, nom_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &cle_,
                      nullptr);
  }
  ~CleDeTest() {
    ::RegCloseKey(cle_);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\TalvenTests");
  }
  void texte(const wchar_t* nom, const std::wstring& valeur) {
    ::RegSetValueExW(cle_, nom, 0, REG_SZ, reinterpret_cast<const BYTE*>(valeur.c_str()),
                     static_cast<DWORD>((valeur.size() + 1) * sizeof(wchar_t)));
  }
  void nombre(const wchar_t* nom, DWORD valeur) {
    ::RegSetValueExW(cle_, nom, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&valeur), sizeof valeur);
  }
  std::string nom() const { return std::string(nom_.begin(), nom_.end()); }

 private:
  std::wstring nom_;
  HKEY cle_ = nullptr;
};

TEST(RegistreWindows, LectureDUneValeurTexte) {
  CleDeTest cle;
  cle.texte(L"guid", L"  3d1219c7-c4c5-404a-aa1f-6d2a48adfda4 \r\n");
  cle.texte(L"accent", L"Poste de Zoé");
  cle.texte(L"vide", L"");
  cle.texte(L"blancs", L" \t ");
  cle.nombre(L"nombre", 42);
  struct Cas {
    std::string cle;
    const char* valeur;
    std::optional<std::string> attendu;
  };
  const Cas cas[] = {
      {cle.nom(), "guid", "3d1219c7-c4c5-404a-aa1f-6d2a48adfda4"},
      {cle.nom(), "accent", "Poste de Zoé"},
      {cle.nom(), "vide", std::nullopt},
      {cle.nom(), "blancs", std::nullopt},
      {cle.nom(), "nombre", std::nullopt},  // not text
      {cle.nom(), "absente", std::nullopt},
      {cle.nom() + "\\absente", "guid", std::nullopt},
  };
  for (const auto& c : cas)
    EXPECT_EQ(talven::platform::lireTexteRegistre(RacineRegistre::Utilisateur, c.cle, c.valeur), c.attendu)
        << c.cle << " / " << c.valeur;
}

TEST(RegistreWindows, IdentifiantDeLaMachine) {
  // Every Windows installation (and every Wine prefix) has a MachineGuid.
  auto guid = talven::platform::lireIdentifiantMachine();
  ASSERT_TRUE(guid.has_value());
  EXPECT_TRUE(std::regex_match(*guid, std::regex("[0-9a-fA-F]{8}(-[0-9a-fA-F]{4}){3}-[0-9a-fA-F]{12}"))) << *guid;
  EXPECT_EQ(talven::files::lireSourceAppareil(), *guid);
  EXPECT_EQ(talven::platform::lireIdentifiantMachine(), guid);
}

TEST(EcritureWindows, FichierDEtatReserveAuProprietaire) {
  DossierTemporaire tmp;
  auto etat = tmp.chemin() / "wifi_state.json";
  auto document = tmp.chemin() / "document.pdf";
  ASSERT_EQ(talven::platform::ecrireFichierAtomique(etat, "{}", talven::platform::Droits::ProprietaireSeul),
            std::nullopt);
  ASSERT_EQ(talven::platform::ecrireFichierAtomique(document, "%PDF"), std::nullopt);
  EXPECT_TRUE(talven::lan::test::reserveAuProprietaire(etat));
  // Documents keep the folder's inherited rights so the user's other programs can open them.
  EXPECT_FALSE(talven::lan::test::reserveAuProprietaire(document));
  // Replacing keeps the owner-only rights of the new file.
  ASSERT_EQ(talven::platform::ecrireFichierAtomique(etat, "{\"a\":1}", talven::platform::Droits::ProprietaireSeul),
            std::nullopt);
  EXPECT_TRUE(talven::lan::test::reserveAuProprietaire(etat));
  EXPECT_EQ(lireFichier(etat), "{\"a\":1}");
}

TEST(EcritureWindows, CibleTenueOuverteParUnAutreProgramme) {
  DossierTemporaire tmp;
  auto cible = tmp.chemin() / "etat.json";
  ASSERT_EQ(talven::platform::ecrireFichierAtomique(cible, "ancien"), std::nullopt);
  // Opened without FILE_SHARE_DELETE, as an indexer or a viewer may: the rename must fail.
  HANDLE tenu = ::CreateFileW(cible.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(tenu, INVALID_HANDLE_VALUE);
  auto erreur = talven::platform::ecrireFichierAtomique(cible, "nouveau");
  ::CloseHandle(tenu);
  ASSERT_TRUE(erreur.has_value());
  EXPECT_FALSE(erreur->empty());
  EXPECT_EQ(lireFichier(cible), "ancien");
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.chemin()), {}), 1);
  // Released: the next write goes through.
  EXPECT_EQ(talven::platform::ecrireFichierAtomique(cible, "nouveau"), std::nullopt);
  EXPECT_EQ(lireFichier(cible), "nouveau");
}

TEST(SystemeWindows, AleatoireOuvertureEtPortExclusif) {
  std::array<unsigned char, 32> a{}, b{};
  ASSERT_TRUE(talven::platform::octetsAleatoires(a));
  ASSERT_TRUE(talven::platform::octetsAleatoires(b));
  EXPECT_NE(a, b);
  EXPECT_NE(a, decltype(a){});

  // A missing file: the shell's error text comes back, and nothing is shown.
  DossierTemporaire tmp;
  auto erreur = talven::platform::ouvrirAvecApplicationParDefaut((tmp.chemin() / "absent.pdf").string());
  ASSERT_TRUE(erreur.has_value());
  EXPECT_FALSE(erreur->empty());

  // While the server listens no other socket can take its port, not even with SO_REUSEADDR.
  auto ouverture = talven::lan::sock::ouvrirEcoute(0);
  ASSERT_TRUE(std::holds_alternative<talven::lan::sock::Ecoute>(ouverture)) << std::get<std::string>(ouverture);
  auto ecoute = std::get<talven::lan::sock::Ecoute>(ouverture);
  EXPECT_FALSE(talven::lan::sock::portLibre(ecoute.port));
  SOCKET intrus = ::socket(AF_INET, SOCK_STREAM, 0);
  BOOL oui = TRUE;
  ::setsockopt(intrus, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&oui), sizeof oui);
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_port = htons(ecoute.port);
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_NE(::bind(intrus, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse), 0);
  ::closesocket(intrus);
  talven::lan::sock::fermer(ecoute.fd);
  EXPECT_TRUE(talven::lan::sock::portLibre(ecoute.port));
}

}  // namespace
