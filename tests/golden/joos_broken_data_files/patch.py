# patch.py TABLE OFFSET HEX | truncate TABLE LENGTH: breaks one data file of sum in place.
import sys
name = "sum.%s.joos.dat" % sys.argv[2]
data = bytearray(open(name, "rb").read())
if sys.argv[1] == "truncate":
    data = data[:int(sys.argv[3])]
else:
    at, patch = int(sys.argv[3]), bytes.fromhex(sys.argv[4])
    data[at:at + len(patch)] = patch
open(name, "wb").write(data)
