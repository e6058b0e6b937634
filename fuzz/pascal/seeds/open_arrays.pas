// Open array parameters take static arrays, dynamic arrays and array constructors.
function Sum(const A: array of Integer): Integer;
var i: Integer;
begin
  Result := 0;
  for i := Low(A) to High(A) do Result := Result + A[i];
end;

type TNode = class
  Next: TNode;
  Name: String;
end;

var st: array[1..3] of Integer;
var dy: array of Integer;
var a, b: TNode;

begin
  st[1] := 1; st[2] := 2; st[3] := 3;
  SetLength(dy, 2);
  dy[0] := 10; dy[1] := 20;
  PrintLn(IntToStr(Sum(st)) + ' ' + IntToStr(Sum(dy)) + ' ' + IntToStr(Sum([4, 5, 6])));  // expect: 6 30 15
  // objects referring to each other are released at the end of the run
  a := TNode.Create;
  b := TNode.Create;
  a.Next := b;
  b.Next := a;
  a.Name := 'a';
  PrintLn(a.Next.Next.Name);  // expect: a
end
