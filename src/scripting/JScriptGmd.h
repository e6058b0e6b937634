#pragma once
// The reach of JScript/JavaScript scripts into the system: one global object GMD.
//
//   GMD.BizObject(name)        the cached business object of that name, with Caption, ObjectName,
//                              GetFieldValue, SetFieldValue, OldValue, Post, Cancel, Edit, Append,
//                              Delete, First, Last, Next, EOF, BOF, Locate, Refresh, SetFilter,
//                              ExecSQL, ProcedureExecute, Abort (the rules of the PASCAL class)
//   GMD.CurrentObject()        the object whose script runs
//   GMD.ParamCount(), GMD.Param(i)   the parameters of the run
//   GMD.SQL(text)              a query (TSQL's members: SetSQL, Open, First, Next, EOF, BOF,
//                              GetFieldValue, SetParamValue, Locate, IsEmpty), opened when text is given
//   GMD.ExecSQL(text, ...)     a command without rows; further arguments are its parameters
//   GMD.Abort()                the silent refusal of the operation that started the script
//   GMD.Gen_ID, UserID, AppID, TableExists, ColumnExists, GenerateNewGUID, StringReplace,
//   SumToStrRUB, SumToStrUSD, SumToStrEUR, ShowMessage
// ParamCount, Param, Abort and the functions of the last two lines come from the list of host
// functions the Pascal unit shares (HostFunctions.h); the others are added here.

class TScriptControl;
class TScriptSession;

void AddJScriptGmd(TScriptControl& control, TScriptSession& host);
