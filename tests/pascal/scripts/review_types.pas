// Types: enumerations with explicit values, static arrays of two dimensions, dynamic arrays,
// array constants, records as values, typed and untyped constants, the aliases.
// fpc: skip (a for-loop over an enumeration with gaps, the decimal comma)
type TColor = (clRed = 1, clGreen = 5, clBlue);
type TMat = array[1..3, 0..2] of Integer;
type TRec = record A: Integer; S: String; end;
const Primes: array[0..3] of Integer = (2, 3, 5, 7);
const Names: array[1..2] of String = ('x', 'y');
const K = 10;
const F: Float = 2.5;
var m: TMat;
var i, j: Integer;
var d: array of Integer;
var r, r2: TRec;
var c: TColor = clBlue;
var w: Word = 3;
var b: Byte; var ca: Cardinal; var i64: Int64; var ch: Char; var dd: Double; var dt: TDateTime;
begin
  PrintLn(IntToStr(Ord(clRed)) + ' ' + IntToStr(Ord(clGreen)) + ' ' + IntToStr(Ord(c)));
  for i := 1 to 3 do for j := 0 to 2 do m[i, j] := i * 10 + j;
  PrintLn(IntToStr(m[2, 1]) + ' ' + IntToStr(m[3][2]));
  PrintLn(IntToStr(Low(m)) + ' ' + IntToStr(High(m)));
  SetLength(d, 5); d[4] := 9; PrintLn(IntToStr(Length(d)) + ' ' + IntToStr(d[4]) + ' ' + IntToStr(High(d)));
  PrintLn(IntToStr(Primes[3]) + Names[2] + IntToStr(K) + FloatToStr(F));
  r.A := 1; r.S := 'a'; r2 := r; r2.A := 2; PrintLn(IntToStr(r.A) + IntToStr(r2.A) + r2.S);
  b := 255; ca := 7; i64 := 1 shl 40; ch := 'Z'; dd := 1.5; dt := 2.0;
  PrintLn(IntToStr(b) + ' ' + IntToStr(ca) + ' ' + IntToStr(i64) + ' ' + ch + ' ' + FloatToStr(dd + dt) + ' ' + IntToStr(w));
  if c = clBlue then PrintLn('blue');
  PrintLn(IntToStr(Ord(Succ(clRed))));
  for c := clRed to clBlue do Print(IntToStr(Ord(c)) + ' ');
  PrintLn('');
  case c of clRed: PrintLn('r'); clBlue: PrintLn('b'); else PrintLn('?'); end;
end
// expect: 1 5 6
// expect: 21 32
// expect: 1 3
// expect: 5 9 4
// expect: 7y102,5
// expect: 12a
// expect: 255 7 1099511627776 Z 3,5 3
// expect: blue
// expect: 2
// expect: 1 2 3 4 5 6 
// expect: b
