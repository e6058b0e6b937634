#include "pascal/StdUnits.h"

#include "pascal/PascalEngine.h"

namespace Pascal {

std::vector<std::shared_ptr<TPascalUnit>> StandardUnits(TPascalEngine* engine) {
    std::vector<std::shared_ptr<TPascalUnit>> units;
    for (const char* name : {"MFBasic", "MFConnection", "MFDialog", "MFFile", "MFInfo", "MFIniFiles", "MFRegistry", "MFShell",
                             "MFString", "MFSystem", "MFWindow", "SysUtils", "Variants", "Math", "StrUtils", "DateUtils"})
        units.push_back(std::make_shared<TPascalUnit>(QString::fromLatin1(name)));
    return units;
}

}  // namespace Pascal
