// Procedural types and method pointers: assigning routines with and without '@', calling through
// variables, parameters and fields, nil checks, methods keeping their object, virtual methods.
type
  TIntFn = function(a, b: Integer): Integer;
  TProc0 = procedure;
  TStrProc = procedure(const s: String) of object;
  TGetter = function: Integer of object;

  TLogger = class
    Prefix: String;
    Count: Integer;
    procedure Log(const s: String);
    function Total: Integer; virtual;
  end;
  TLogger2 = class(TLogger)
    function Total: Integer; override;
  end;
  TButton = class
    OnClick: TStrProc;
    procedure Click;
  end;

procedure TLogger.Log(const s: String);
begin
  Inc(Count);
  PrintLn(Prefix + s);
end;

function TLogger.Total: Integer;
begin
  Result := Count;
end;

function TLogger2.Total: Integer;
begin
  Result := Count * 100;
end;

procedure TButton.Click;
begin
  if Assigned(OnClick) then OnClick('clicked') else PrintLn('no handler');
end;

function Add(a, b: Integer): Integer;
begin
  Result := a + b;
end;

function Mul(a, b: Integer): Integer;
begin
  Result := a * b;
end;

procedure Hello;
begin
  PrintLn('hello');
end;

function Apply(f: TIntFn; x, y: Integer): Integer;
begin
  Result := f(x, y);
end;

var
  f: TIntFn;
  p: TProc0;
  log: TLogger;
  log2: TLogger2;
  b: TButton;
  sp: TStrProc;
  g: TGetter;
  fns: array[0..1] of TIntFn;
  i: Integer;
begin
  f := Add;
  PrintLn(IntToStr(f(2, 3)));                       // expect: 5
  f := @Mul;
  PrintLn(IntToStr(f(2, 3)));                       // expect: 6
  PrintLn(IntToStr(Apply(Add, 10, 20)) + ' ' + IntToStr(Apply(@Mul, 10, 20)));  // expect: 30 200
  p := nil;
  if not Assigned(p) then PrintLn('p is nil');      // expect: p is nil
  p := Hello;
  if Assigned(p) then p;                            // expect: hello
  p();                                              // expect: hello
  if @p <> nil then PrintLn('assigned');            // expect: assigned
  fns[0] := Add;
  fns[1] := Mul;
  for i := 0 to 1 do PrintLn(IntToStr(fns[i](4, 5)));  // expect: 9
                                                    // expect: 20
  log := TLogger.Create;
  log.Prefix := '> ';
  b := TButton.Create;
  b.Click;                                          // expect: no handler
  b.OnClick := log.Log;
  b.Click;                                          // expect: > clicked
  sp := log.Log;
  sp('direct');                                     // expect: > direct
  g := log.Total;
  PrintLn(IntToStr(g));                             // expect: 2
  log2 := TLogger2.Create;
  log2.Count := 3;
  g := log2.Total;
  PrintLn(IntToStr(g()));                           // expect: 300
  b.OnClick := nil;
  b.Click;                                          // expect: no handler
  b.Free;
  log.Free;
  log2.Free;
end
