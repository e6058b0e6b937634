#pragma once
// TDataSetObserver: what views learn from a data set. Nothing is sent while the data set's
// controls are disabled; enabling them again sends one DataSetReread. The destruction of the data
// set is always told, so a view that outlives it never reaches it again.

class TDataSet;
class TField;

enum class TDataEvent {
    DataSetOpened,
    DataSetClosed,
    DataSetReread,     // rows changed as a whole: re-read everything shown
    RecordMoved,       // the current record is another one
    FieldChanged,      // a field of the current record got a new value (the field is given)
    StateChanged,      // browse, edit, insert or inactive
    DataSetDestroyed,  // the data set goes away: forget it (sent even while controls are disabled)
};

class TDataSetObserver {
public:
    virtual ~TDataSetObserver() = default;
    virtual void DataSetEvent(TDataSet& dataSet, TDataEvent event, TField* field) = 0;
};
