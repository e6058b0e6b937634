// overload: routines and methods of one name told apart by their parameters; the closest
// types win (the same type, then Integer to Float), and defaults count as written.
type
  TStrFn = function(const s: String): String;
  TPrinter = class
    function Show(i: Integer): String; overload;
    function Show(const s: String): String; overload;
    function Show(a, b: Integer): String; overload;
  end;
  TPrinter2 = class(TPrinter)
    function Show(f: Double): String; overload;
  end;

function TPrinter.Show(i: Integer): String;
begin
  Result := 'int ' + IntToStr(i);
end;

function TPrinter.Show(const s: String): String;
begin
  Result := 'str ' + s;
end;

function TPrinter.Show(a, b: Integer): String;
begin
  Result := 'two ' + IntToStr(a + b);
end;

function TPrinter2.Show(f: Double): String;
begin
  Result := 'float ' + IntToStr(Round(f * 10));
end;

function Describe(i: Integer): String; overload;
begin
  Result := 'Integer';
end;

function Describe(f: Double): String; overload;
begin
  Result := 'Double';
end;

function Describe(const s: String): String; overload;
begin
  Result := 'String';
end;

function Describe(b: Boolean; extra: Integer = 0): String; overload;
begin
  Result := 'Boolean' + IntToStr(extra);
end;

procedure Twice(var i: Integer); overload;
begin
  i := i * 2;
end;

procedure Twice(var s: String); overload;
begin
  s := s + s;
end;

function Later(i: Integer): String; overload; forward;
function Later(const s: String): String; overload; forward;

function Later(i: Integer): String;
begin
  Result := 'later int';
end;

function Later(const s: String): String;
begin
  Result := 'later ' + s;
end;

var
  p: TPrinter;
  p2: TPrinter2;
  sf: TStrFn;
  n: Integer;
  s: String;
begin
  PrintLn(Describe(1) + ' ' + Describe(1.5) + ' ' + Describe('x') + ' ' + Describe(True) + ' ' + Describe(False, 7));  // expect: Integer Double String Boolean0 Boolean7
  n := 21;
  s := 'ab';
  Twice(n);
  Twice(s);
  PrintLn(IntToStr(n) + ' ' + s);       // expect: 42 abab
  PrintLn(Later(1) + ', ' + Later('x')); // expect: later int, later x
  // a procedural value takes the overload of its own parameters
  sf := Describe;
  PrintLn(sf('q'));                      // expect: String
  sf := @Later;
  PrintLn(sf('q'));                      // expect: later q
  p := TPrinter.Create;
  PrintLn(p.Show(5) + '; ' + p.Show('five') + '; ' + p.Show(2, 3));  // expect: int 5; str five; two 5
  p.Free;
  p2 := TPrinter2.Create;
  PrintLn(p2.Show(5) + '; ' + p2.Show(2.5) + '; ' + p2.Show('s'));  // expect: int 5; float 25; str s
  p2.Free;
end
