// Constants and types declared inside classes and records: named through the type outside,
// by their plain names inside the methods (also in the parameters of a method's body).
type
  TShape = class
  public
    const
      MaxSides = 12;
      Title = 'shape';
    type
      TKind = (skFlat, skRound);
      TSides = 3..MaxSides;
  strict private
    FKind: TKind;
    FSides: Integer;
  public
    constructor Create(AKind: TKind; ASides: TSides);
    function Describe: String;
    function Fits(N: TSides): Boolean;
    property Kind: TKind read FKind;
  end;

  TGrid = record
    const Size = 3;
    type TCells = array[1..Size] of Integer;
    var Cells: TCells;
    function Sum: Integer;
  end;

constructor TShape.Create(AKind: TKind; ASides: TSides);
begin
  inherited Create;
  FKind := AKind;
  FSides := ASides;
end;

function TShape.Describe: String;
begin
  Result := Title + ' ' + IntToStr(FSides) + '/' + IntToStr(MaxSides);
  if FKind = skRound then Result := Result + ' round';
end;

function TShape.Fits(N: TSides): Boolean;
begin
  Result := N <= FSides;
end;

function TGrid.Sum: Integer;
var i: Integer;
begin
  Result := 0;
  for i := 1 to Size do Result := Result + Cells[i];
end;

var s: TShape;
var g: TGrid;
var k: TShape.TKind;
var i: Integer;
begin
  s := TShape.Create(TShape.TKind.skRound, 5);
  PrintLn(s.Describe + ' ' + BoolToStr(s.Fits(4), True) + ' ' + BoolToStr(s.Fits(6), True));  // expect: shape 5/12 round True False
  k := s.Kind;
  PrintLn(IntToStr(Ord(k)) + ' ' + IntToStr(TShape.MaxSides) + ' ' + TShape.Title);  // expect: 1 12 shape
  s.Free;
  for i := 1 to TGrid.Size do g.Cells[i] := i * 10;
  PrintLn(IntToStr(g.Sum) + ' ' + IntToStr(High(TGrid.TCells)));  // expect: 60 3
end
