/*
 * Chooses the editor class for the Kind in the properties and passes the properties and parent on
 * to its constructor, so a new kind stays a plain text editor until it gets a case here.
 */
#include "widgets/EditorFactory.h"

#include "widgets/EditorKinds.h"

TEditorWidget* CreateEditor(const TEditProperties& properties, QWidget* parent)
{
    switch (properties.Kind) {
    case TEditorKind::Text: return new TTextEditor(properties, parent);
    case TEditorKind::ComboBox:
    case TEditorKind::MRUEdit: return new TComboBoxEditor(properties, parent);
    case TEditorKind::ButtonEdit: return new TButtonEditor(properties, parent);
    case TEditorKind::SpinEdit: return new TSpinEditor(properties, parent);
    case TEditorKind::CalcEdit: return new TCalcEditor(properties, parent);
    case TEditorKind::CurrencyEdit: return new TCurrencyEditor(properties, parent);
    case TEditorKind::DateEdit: return new TDateEditor(properties, parent);
    case TEditorKind::CheckBox: return new TCheckBoxEditor(properties, parent);
    case TEditorKind::Image: return new TPictureEditor(properties, parent);
    case TEditorKind::BlobEdit: return new TBlobEditor(properties, parent);
    case TEditorKind::Memo: return new TMemoEditor(properties, parent);
    case TEditorKind::ImageComboBox: return new TImageComboEditor(properties, parent);
    case TEditorKind::LookupComboBox: return new TLookupComboEditor(properties, parent);
    }
    // Reached only when Kind holds a value without a case above; the fallback means callers get an
    // editor and never a null pointer.
    return new TTextEditor(properties, parent);
}
