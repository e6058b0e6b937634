// Integer limits as Format and the constants give them; file names split at '\' as well as '/'.
begin
  PrintLn(Format('%d', [Low(Int64)]) + ' ' + Format('%5d|%-5d|%.3d', [-7, 7, 7]));  // expect: -9223372036854775808    -7|7    |007
  PrintLn(IntToStr(MaxInt) + ' ' + IntToStr(MaxInt + 1));  // expect: 2147483647 2147483648
  PrintLn(ExtractFileName('C:\dir\file.txt') + ' ' + ExtractFilePath('C:\dir\file.txt') + ' [' + ExtractFileExt('C:\d.x\file') + '] ' + ChangeFileExt('a.b\c', '.txt'));  // expect: file.txt C:\dir\ [] a.b\c.txt
  PrintLn(ExtractFileName('/a/b.txt') + ' ' + ExtractFilePath('/a/b.txt') + ' [' + ExtractFilePath('name') + ']');  // expect: b.txt /a/ []
end
