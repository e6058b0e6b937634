// Feeds arbitrary text (the bytes read as UTF-8, as a field definition's "editproperties" comes
// from the database) to the component text parser and to its mapping onto a column's editor
// properties, starting from the default properties and from a lookup combo's. Every input must
// either be read or raise EComponentTextError; anything else (a crash, a sanitizer report,
// another exception) is a finding.

#include "widgets/ComponentText.h"
#include "widgets/ComponentTextMapping.h"

#include <QApplication>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The editor properties hold fonts and colours.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(bytes), qsizetype(size));
    try {
        (void)ParseComponentText(text);
    } catch (const EComponentTextError&) {
    }
    TEditProperties lookup;
    lookup.Kind = TEditorKind::LookupComboBox;
    for (const TEditProperties& current : {TEditProperties{}, lookup}) {
        try {
            (void)ApplyComponentText(text, current);
        } catch (const EComponentTextError&) {
        }
    }
    return 0;
}
