#pragma once
// The one place that turns editor properties into an editor widget.

#include "widgets/EditProperties.h"

class QWidget;
class TEditorWidget;

// A new editor of properties.Kind with the properties applied; owned by parent.
TEditorWidget* CreateEditor(const TEditProperties& properties, QWidget* parent = nullptr);
