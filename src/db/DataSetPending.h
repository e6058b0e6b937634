#pragma once
// Inside the data access layer: the change a data set has in progress, kept as one record.
// Edit and Insert fill it, field assignments change its values, Post writes it back (its original
// values and the row's version find the record as it was read), Cancel and Post empty it.

#include "util/Variant.h"

#include <vector>

struct TPendingChange {
    enum class TOperation { None, Update, Insert };

    TOperation Operation = TOperation::None;
    TVariantArray Values;        // the record as edited, by column
    TVariantArray Original;      // the record as it was read (Null columns for an insert)
    std::vector<bool> Assigned;  // columns given a value since Edit or Insert
    bool Modified = false;
    int InsertAt = 0;    // the row index an insert takes
    int RowBefore = -1;  // the current row before the insert, to return to on Cancel

    void Start(TOperation operation, TVariantArray values)
    {
        Operation = operation;
        Values = std::move(values);
        Original = Values;
        Assigned.assign(size_t(Values.size()), false);
        Modified = false;
    }
    void Clear()
    {
        Operation = TOperation::None;
        Values.clear();
        Original.clear();
        Modified = false;
    }
};
