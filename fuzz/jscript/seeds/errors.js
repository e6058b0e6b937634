try { throw new Error("bad"); } catch (e) { e.message + e.lineNumber; } /a(b+)c/.exec("abbbc");
