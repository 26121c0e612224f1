// The state file: sessions, applied operation ids and revision across restarts.
#pragma once

#include "lan/etat.h"

#include <filesystem>
#include <optional>

namespace talven::lan {

// <per-user data folder>/TALVEN/<sanitised package id>/wifi_state.json; nothing without a data folder.
std::optional<std::filesystem::path> cheminEtat(std::string_view identifiantPaquet);

// Compact JSON, members in ascending order: applied_op_uuids, revision, sessions.
std::string contenuEtat(const EtatLan& etat);

// Under the state lock: the file's new bytes go to the state's writer, which puts them
// on disk after the lock is released. Nothing without a data folder.
void persisterEtat(EtatPartage& partage);

// Written now, in the caller, through a temporary file flushed to disk and renamed over
// the old one, so a crash leaves either the previous file or the new one. Errors are ignored.
void enregistrerEtat(const EtatLan& etat);

void chargerEtat(EtatLan& etat, std::uint64_t maintenant);

}  // namespace talven::lan
