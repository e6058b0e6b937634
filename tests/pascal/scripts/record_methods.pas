// Records with methods, properties, class members and constructors; records stay values.
type
  TPoint2 = record
  private
    FX, FY: Integer;
    function GetLength2: Integer;
    procedure SetX(const AValue: Integer);
  public
    class var Made: Integer;
    constructor Create(AX, AY: Integer);
    class function Origin: TPoint2; static;
    procedure Move(DX, DY: Integer);
    function Added(const Other: TPoint2): TPoint2;
    function ToString: String;
    procedure Reset;
    property X: Integer read FX write SetX;
    property Y: Integer read FY write FY;
    property Length2: Integer read GetLength2;
  end;

  TBox = record
    Corner: TPoint2;
    Name: String;
    function Describe: String;
  end;

  TList3 = record
    Items: array[0..2] of Integer;
    function GetItem(I: Integer): Integer;
    procedure SetItem(I: Integer; V: Integer);
    property Item[I: Integer]: Integer read GetItem write SetItem; default;
  end;

constructor TPoint2.Create(AX, AY: Integer);
begin
  FX := AX;
  FY := AY;
  Inc(Made);
end;

class function TPoint2.Origin: TPoint2;
begin
  Result.FX := 0;
  Result.FY := 0;
end;

function TPoint2.GetLength2: Integer;
begin
  Result := FX * FX + Self.FY * Self.FY;
end;

procedure TPoint2.SetX(const AValue: Integer);
begin
  if AValue < 0 then FX := 0 else FX := AValue;
end;

procedure TPoint2.Move(DX, DY: Integer);
begin
  Inc(FX, DX);
  Self.FY := Self.FY + DY;
end;

function TPoint2.Added(const Other: TPoint2): TPoint2;
begin
  Result := Self;
  Result.Move(Other.X, Other.Y);
end;

function TPoint2.ToString: String;
begin
  Result := '(' + IntToStr(X) + ',' + IntToStr(Y) + ')';
end;

procedure TPoint2.Reset;
begin
  Self := Origin;
end;

function TBox.Describe: String;
begin
  Result := Name + Corner.ToString;
end;

function TList3.GetItem(I: Integer): Integer;
begin
  Result := Items[I];
end;

procedure TList3.SetItem(I: Integer; V: Integer);
begin
  Items[I] := V * 10;
end;

procedure Shift(var P: TPoint2);
begin
  P.Move(1, 1);
end;

procedure ShiftCopy(P: TPoint2);
begin
  P.Move(100, 100);
  PrintLn('copy ' + P.ToString);
end;

function Make(A: Integer): TPoint2;
begin
  Result := TPoint2.Create(A, A * 2);
end;

var p, q: TPoint2;
var b: TBox;
var l: TList3;
var arr: array of TPoint2;
var i: Integer;

begin
  p := TPoint2.Create(3, 4);
  PrintLn(p.ToString + ' ' + IntToStr(p.Length2));   // expect: (3,4) 25
  q := p;
  q.Move(1, 1);
  PrintLn(p.ToString + ' ' + q.ToString);            // expect: (3,4) (4,5)
  p.X := -5;
  p.Y := 7;
  PrintLn(p.ToString);                               // expect: (0,7)
  Shift(p);
  PrintLn(p.ToString);                               // expect: (1,8)
  ShiftCopy(p);                                      // expect: copy (101,108)
  PrintLn(p.ToString);                               // expect: (1,8)
  PrintLn(p.Added(q).ToString);                      // expect: (5,13)
  PrintLn(Make(2).ToString);                         // expect: (2,4)
  PrintLn(IntToStr(Make(3).Length2));                // expect: 45
  PrintLn(IntToStr(TPoint2.Made));                   // expect: 3
  p.Reset;
  PrintLn(p.ToString + TPoint2.Origin.ToString);     // expect: (0,0)(0,0)
  b.Name := 'box';
  b.Corner := TPoint2.Create(9, 9);
  b.Corner.Move(-1, 0);
  PrintLn(b.Describe);                               // expect: box(8,9)
  l[1] := 4;
  l.Item[2] := 5;
  PrintLn(IntToStr(l[1]) + ' ' + IntToStr(l.Item[2]) + ' ' + IntToStr(l.Items[0]));  // expect: 40 50 0
  SetLength(arr, 3);
  for i := 0 to 2 do arr[i] := TPoint2.Create(i, i);
  arr[1].Move(10, 20);
  PrintLn(arr[0].ToString + arr[1].ToString + arr[2].ToString);  // expect: (0,0)(11,21)(2,2)
  with arr[2] do
  begin
    Move(1, 0);
    PrintLn(ToString + ' ' + IntToStr(FX));          // expect: (3,2) 3
  end;
  PrintLn(IntToStr(TPoint2.Made));                   // expect: 7
end
