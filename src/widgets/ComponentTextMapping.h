#pragma once
// What a grid column's component text sets: the editor class ("PropertiesClassName"), the
// editor's properties ("Properties.X") and a few properties of the column itself. A property
// that the column or its editor kind does not have, or a value of the wrong form, raises
// EComponentTextError naming the line, as does a text that does not parse.

#include "widgets/ComponentText.h"
#include "widgets/EditProperties.h"

#include <optional>

// The column's own properties a text may set; the grid applies those that are given.
struct TComponentColumnSettings {
    std::optional<QString> Caption;
    std::optional<int> Width;
    std::optional<int> MinWidth;
    std::optional<bool> Visible;
    std::optional<bool> Editing;
    std::optional<bool> Focusing;
    std::optional<bool> Sorting;
    std::optional<bool> Filtering;
    std::optional<bool> Grouping;
    std::optional<Qt::Alignment> HeaderAlignment;
};

struct TComponentTextResult {
    TEditProperties Properties;
    TComponentColumnSettings Column;
};

// Reads text into a copy of current. A new editor class starts from that kind's defaults (the
// image list is kept); handlers and list sources are attached by the caller afterwards.
TComponentTextResult ApplyComponentText(const QString& text, const TEditProperties& current);
