// Replays fuzz inputs (files, or every file of a folder) without libFuzzer, for ordinary test runs.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille);

int main(int argc, char** argv) {
  // Must come before the first input: the target in requete_fuzz.cpp unsets the data folder
  // variables here, so that no state file is written.
  LLVMFuzzerInitialize(&argc, &argv);
  std::size_t rejoues = 0;
  auto rejouer = [&](const std::filesystem::path& chemin) {
    std::ifstream flux(chemin, std::ios::binary);
    std::ostringstream tampon;
    tampon << flux.rdbuf();
    auto octets = tampon.str();
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(octets.data()), octets.size());
    ++rejoues;
  };
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path chemin(argv[i]);
    if (std::filesystem::is_directory(chemin)) {
      // The iterator does not descend into subfolders; they are skipped along with anything else
      // that is not a regular file.
      for (const auto& entree : std::filesystem::directory_iterator(chemin))
        if (entree.is_regular_file()) rejouer(entree.path());
    } else {
      rejouer(chemin);
    }
  }
  std::printf("%zu entrées rejouées\n", rejoues);
  // No argument, or just empty folders, gives exit code 1, so a run that replayed nothing does not
  // pass.
  return rejoues > 0 ? 0 : 1;
}
