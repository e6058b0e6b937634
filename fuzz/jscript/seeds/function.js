function main(a, b) { return Echo(a + b); }
