local n = math.tointeger(tonumber(arg and arg[1])) or 100000
-- idiomatic Lua: an array of the strings, sorted, and a table from string to its place
local items = {}
for i = 1, n do
  items[i] = 'k' .. ((i * 7919) % n)
end
table.sort(items)
local index = {}
for i = 1, n do index[items[i]] = i - 1 end
local h = 0
for i = 0, n - 1 do
  local at = index['k' .. i] or -1
  h = (h * 31 + at) % 1000003
end
print('stringlist ' .. #items .. ' ' .. h .. ' ' .. items[1] .. ' ' .. items[n] .. ' ' .. (index['missing'] or -1))
