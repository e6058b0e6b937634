// Routines: nested, var/out/const parameters, defaults, forward, Exit, recursion.
var g: Integer;

procedure Swap(var a, b: Integer);
var t: Integer;
begin
  t := a; a := b; b := t;
end;

procedure GetTwo(out x: Integer; out y: String);
begin
  x := 2;
  y := 'two';
end;

function Greet(const name: String; greeting: String = 'Hello'): String;
begin
  Result := greeting + ', ' + name;
end;

function IsOdd(n: Integer): Boolean; forward;

function IsEven(n: Integer): Boolean;
begin
  if n = 0 then Result := True else Result := IsOdd(n - 1);
end;

function IsOdd(n: Integer): Boolean;
begin
  if n = 0 then Result := False else Result := IsEven(n - 1);
end;

function Outer(n: Integer): Integer;
var acc: Integer;
  procedure Add(k: Integer);
  begin
    acc := acc + k * n;
  end;
  function Twice(k: Integer): Integer;
  begin
    Add(k);
    Add(k);
    Result := acc;
  end;
begin
  acc := 0;
  Result := Twice(1) + Twice(2);
end;

function FirstNegative(a, b, c: Integer): Integer;
begin
  Result := 0;
  if a < 0 then Exit(a);
  if b < 0 then begin Result := b; Exit; end;
  Result := c;
end;

procedure Count;
begin
  g := g + 1;
end;

var x, y: Integer;
var s: String;

begin
  x := 1; y := 2;
  Swap(x, y);
  PrintLn(IntToStr(x) + IntToStr(y));          // expect: 21
  GetTwo(x, s);
  PrintLn(IntToStr(x) + s);                    // expect: 2two
  PrintLn(Greet('Ann') + '; ' + Greet('Bob', 'Hi'));  // expect: Hello, Ann; Hi, Bob
  if IsEven(10) and IsOdd(7) then PrintLn('parity'); // expect: parity
  PrintLn(IntToStr(Outer(10)));                // expect: 80
  PrintLn(IntToStr(FirstNegative(-1, 2, 3)) + IntToStr(FirstNegative(1, -2, 3)) + IntToStr(FirstNegative(1, 2, 3))); // expect: -1-23
  g := 0;
  Count; Count();
  PrintLn(IntToStr(g));                        // expect: 2
end
