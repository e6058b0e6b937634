// Records: overloaded methods, nested routines in methods, static class methods, records in
// objects and constants, for..in over records.
type
  TCounter = record
    Count: Integer;
    Name: String;
    procedure Add(N: Integer); overload;
    procedure Add(const S: String); overload;
    function Twice: Integer;
    function Sum(const Values: array of Integer): Integer;
    class function Make(const AName: String): TCounter; static;
    class procedure Note(const S: String); static;
  end;

  THolder = class
    C: TCounter;
  end;

  TRange = record
    Lo, Hi: Integer;
    function Contains(V: Integer): Boolean;
    function Span: Integer;
  end;

procedure TCounter.Add(N: Integer);
  procedure Bump;
  begin
    Count := Count + N;
  end;
begin
  Bump;
end;

procedure TCounter.Add(const S: String);
begin
  Name := Name + S;
  Add(Length(S));
end;

function TCounter.Twice: Integer;
begin
  Result := Count * 2;
end;

function TCounter.Sum(const Values: array of Integer): Integer;
var v: Integer;
begin
  Result := Count;
  for v in Values do Result := Result + v;
end;

class function TCounter.Make(const AName: String): TCounter;
begin
  Result.Count := 0;
  Result.Name := AName;
  Note('made ' + AName);
end;

class procedure TCounter.Note(const S: String);
begin
  PrintLn(S);
end;

function TRange.Contains(V: Integer): Boolean;
begin
  Result := (V >= Lo) and (V <= Hi);
end;

function TRange.Span: Integer;
begin
  Result := Hi - Lo + 1;
end;

function Show(const C: TCounter): String;
begin
  Result := C.Name + '=' + IntToStr(C.Twice);
end;

// properties declared before further fields keep their field
type
  TLate = class
    F1: Integer;
    property P1: Integer read F1 write F1;
  public
    F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15, F16, F17: String;
  end;
  TLateRec = record
    F1: Integer;
    property P1: Integer read F1 write F1;
  public
    F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15, F16, F17: String;
  end;

const Digits: TRange = (Lo: 0; Hi: 9);

var c: TCounter;
var h: THolder;
var rs: array[1..2] of TRange;
var r: TRange;
var total: Integer;
var late: TLate;
var lateRec: TLateRec;

begin
  c := TCounter.Make('a');                       // expect: made a
  c.Add(5);
  c.Add('xyz');
  PrintLn(Show(c));                              // expect: axyz=16
  PrintLn(IntToStr(c.Sum([1, 2, 3])));           // expect: 14
  TCounter.Note('static');                       // expect: static
  h := THolder.Create;
  h.C.Add(7);
  h.C.Add('q');
  PrintLn(h.C.Name + IntToStr(h.C.Count));       // expect: q8
  h.Free;
  if Digits.Contains(5) and not Digits.Contains(10) then PrintLn('digits ' + IntToStr(Digits.Span));  // expect: digits 10
  rs[1].Lo := 1; rs[1].Hi := 3;
  rs[2].Lo := 10; rs[2].Hi := 20;
  total := 0;
  for r in rs do total := total + r.Span;
  PrintLn(IntToStr(total));                      // expect: 14
  late := TLate.Create;
  late.P1 := 5;
  late.F2 := 'x';
  lateRec.P1 := 6;
  lateRec.F17 := 'y';
  PrintLn(IntToStr(late.P1) + late.F2 + IntToStr(lateRec.F1) + lateRec.F17);  // expect: 5x6y
  late.Free;
end
