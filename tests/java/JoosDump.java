// Reads joos data files with ObjectInputStream and prints the objects of each, one file after
// the other; then writes the objects back with ObjectOutputStream and reports where the bytes
// Java writes differ from the file. The app_info file holds a bare text between its markers,
// not an object: it is compared with what Java writes for the markers around that text.
//
// usage: java JoosDump FILE...
import java.io.*;
import java.util.*;

class reduction implements Serializable
{
    private static final long serialVersionUID = 0xA4B82147499E973AL;
    int states, terminals, token;
}

class token_text implements Serializable
{
    private static final long serialVersionUID = 0x2A6AD18AD412D75AL;
    int token;
    String text;
}

public class JoosDump
{
    static StringBuilder out = new StringBuilder();

    static String text(String s)
    {
        if (s == null) return "null";
        StringBuilder b = new StringBuilder("\"");
        for (char c : s.toCharArray())
            if (c < 32 || c > 126 || c == '"' || c == '\\') b.append(String.format("\\x%02X", (int) c));
            else b.append(c);
        return b.append('"').toString();
    }

    static void print(Object o)
    {
        if (o instanceof Integer) {
            out.append("Integer ").append(o).append('\n');
        } else if (o instanceof int[]) {
            int[] a = (int[]) o;
            out.append("int[] ").append(a.length).append(':');
            for (int v : a) out.append(' ').append(v);
            out.append('\n');
        } else if (o instanceof String[]) {
            String[] a = (String[]) o;
            out.append("String[] ").append(a.length).append('\n');
            for (String s : a) out.append("  ").append(text(s)).append('\n');
        } else if (o instanceof reduction[]) {
            reduction[] a = (reduction[]) o;
            out.append("reduction[] ").append(a.length).append('\n');
            for (reduction r : a) out.append("  ").append(r.token).append(' ').append(r.states).append(' ').append(r.terminals).append('\n');
        } else if (o instanceof token_text[]) {
            token_text[] a = (token_text[]) o;
            out.append("token_text[] ").append(a.length).append('\n');
            for (token_text t : a) out.append("  ").append(t.token).append(' ').append(text(t.text)).append('\n');
        } else {
            out.append("unexpected object ").append(o == null ? "null" : o.getClass().getName()).append('\n');
        }
    }

    static byte[] serialised(List<Object> objects, int upto) throws IOException
    {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        ObjectOutputStream oos = new ObjectOutputStream(bytes);
        for (int i = 0; i < upto; ++i) oos.writeUnshared(objects.get(i));
        oos.close();
        return bytes.toByteArray();
    }

    static void compare(String name, byte[] file, byte[] java)
    {
        int n = Math.min(file.length, java.length);
        for (int i = 0; i < n; ++i)
            if (file[i] != java[i]) {
                out.append(String.format("%s: Java writes %02X at byte %d, the file has %02X%n", name, java[i] & 0xFF, i, file[i] & 0xFF));
                return;
            }
        if (file.length != java.length)
            out.append(String.format("%s: Java writes %d bytes, the file has %d%n", name, java.length, file.length));
    }

    static void dump(String name) throws Exception
    {
        byte[] file = java.nio.file.Files.readAllBytes(new File(name).toPath());
        out.append("== ").append(new File(name).getName()).append('\n');
        List<Object> objects = new ArrayList<>();
        if (name.endsWith(".app_info.joos.dat")) {
            objects.add(Integer.valueOf(0x7B7B7B7B));
            objects.add(Integer.valueOf(0x7D7D7D7D));
            byte[] start = serialised(objects, 1), both = serialised(objects, 2);
            DataInputStream in = new DataInputStream(new ByteArrayInputStream(file, start.length, file.length - start.length));
            String app = in.readUTF();
            ByteArrayOutputStream java = new ByteArrayOutputStream();
            java.write(start);
            new DataOutputStream(java).writeUTF(app);
            java.write(both, start.length, both.length - start.length);
            print(objects.get(0));
            out.append("UTF ").append(text(app)).append('\n');
            print(objects.get(1));
            compare(name, file, java.toByteArray());
            return;
        }
        ObjectInputStream in = new ObjectInputStream(new ByteArrayInputStream(file));
        for (;;) {
            Object o;
            try {
                o = in.readObject();
            } catch (EOFException e) {
                break;
            }
            objects.add(o);
            print(o);
        }
        compare(name, file, serialised(objects, objects.size()));
    }

    public static void main(String[] args) throws Exception
    {
        for (String name : args) dump(name);
        System.out.print(out);
    }
}
