var o = {x: [1, 2, 3], s: "abc"}; for (var k in o) { o[k] = String(o[k]).split(""); } JSON.stringify(o);
