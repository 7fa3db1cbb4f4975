// Applies a run-state JSON document (the engine subcommand's STATE.json) to a show.
#pragma once

#include <nlohmann/json.hpp>

#include "model/show.h"

namespace vdjtool {

// Throws UsageError naming the key for unknown keys, wrong lengths or values out of range.
void ApplyState(vdj::Show& show, const nlohmann::json& state);

// The keys ApplyState knows with their shapes, for --help.
const char* StateKeysHelp();

}  // namespace vdjtool
