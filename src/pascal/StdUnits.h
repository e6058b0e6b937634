#pragma once
// The standard units every program sees: Classes (TStrings, TStringList, TList), the dialog
// functions, global variables that outlive a run, file functions, COM automation (refused on
// this platform) and the library unit names scripts list in "uses".

#include "pascal/HostUnit.h"

#include <memory>
#include <vector>

namespace Pascal {

class TPascalEngine;

std::vector<std::shared_ptr<TPascalUnit>> StandardUnits(TPascalEngine* engine);

}  // namespace Pascal
