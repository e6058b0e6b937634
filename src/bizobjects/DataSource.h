#pragma once
// TDataSource: the link between a data set and the views that show it. Views find the data set
// through it; a data source that is not enabled shows nothing.

class TDataSet;

class TDataSource {
public:
    explicit TDataSource(TDataSet* dataSet = nullptr) : FDataSet(dataSet) {}
    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* dataSet) { FDataSet = dataSet; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled) { FEnabled = enabled; }

private:
    TDataSet* FDataSet;
    bool FEnabled = true;
};
