Host.Value = [1, "a", null]; try { Host.Fail("no " + Host.Value); } catch (e) { e.description; }
