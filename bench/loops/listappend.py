PASSES = 20000
i = 0
n = 0
v = ""
l = []
while i < PASSES:
    l.append("v" + str(i))
    v = l[i]
    n = n + len(v)
    i = i + 1
print(n)
print(len(l))
