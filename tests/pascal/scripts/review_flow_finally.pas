// Exit, Break and Continue leave through finally; case and in over character ranges.
function F(k: Integer): String;
begin
  Result := 'start';
  try
    if k = 1 then Exit;
    Result := 'body';
  finally
    Result := Result + '+finally';
  end;
end;
var i: Integer;
var c: Char;
begin
  PrintLn(F(1) + ' ' + F(2));
  for i := 1 to 5 do
    try
      if i = 2 then Continue;
      if i = 4 then Break;
      PrintLn('loop ' + IntToStr(i));
    finally
      PrintLn('fin ' + IntToStr(i));
    end;
  c := 'M';
  case c of
    'a'..'z': PrintLn('lower');
    'A'..'Z': PrintLn('upper');
  else
    PrintLn('other');
  end;
  if c in ['A'..'Z', '0'..'9'] then PrintLn('alnum');
end
// expect: start+finally body+finally
// expect: loop 1
// expect: fin 1
// expect: fin 2
// expect: loop 3
// expect: fin 3
// expect: fin 4
// expect: upper
// expect: alnum
