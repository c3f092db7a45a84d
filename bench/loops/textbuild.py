PASSES = 20000
i = 0
s = ""
t = ""
while i < PASSES:
    t = "item" + str(i) + ";"
    s = s + t
    i = i + 1
print(len(s))
print(s[0:20])
