#pragma once
// What the script host asks of whoever lets the user stop a running script: the window shows a
// stop button some time into a run, a command-line runner answers its signals. The scripts run
// on the main thread and are never timed out; instead the engines look in about every 50 ms of
// a run that goes on, and the host asks Poll then.
//
// RunStarted and RunEnded frame the outermost run (scripts a script starts run inside it); Poll
// comes in between, on the main thread, from inside the running script. Poll may let the message
// loop run; the host refuses to start another script meanwhile. Once Poll has answered true the
// host stops every run of that outermost run: each ends as an aborted one does, and its pending
// edits are cancelled.

#include <QString>

class TScriptStopControl {
public:
    virtual ~TScriptStopControl() = default;
    // entryName: the script field that runs (empty for a script file of the runner).
    virtual void RunStarted(const QString& entryName) = 0;
    // True when the user (or a signal) asked to stop the run.
    virtual bool Poll() = 0;
    virtual void RunEnded() = 0;
};
