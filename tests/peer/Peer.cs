// The runtime side of the save file tests: builds a record from a script of operations and writes it with
// the runtime's binary formatter, reads a file back and prints every field, and times the formatter.
//   Bramblix.exe build SCRIPT OUT      Bramblix.exe dump FILE      Bramblix.exe bench ROUNDS
//   Bramblix.exe build-plain SCRIPT OUT   the same record as the framework's own SaveGame, as another tool writes it
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Globalization;
using System.IO;
using System.Reflection;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;
using OrvandiLib.Saving;

[Serializable]
public class BramblixSave : SaveGame
{
}

public static class Peer
{
    static int Main(string[] args)
    {
        // Item names are compared as UTF-8 whatever the locale of the machine running the tests.
        Console.OutputEncoding = new UTF8Encoding(false);
        try
        {
            if (args.Length == 3 && args[0] == "build") return Build(args[1], args[2], new BramblixSave());
            if (args.Length == 3 && args[0] == "build-plain") return Build(args[1], args[2], new SaveGame());
            if (args.Length == 2 && args[0] == "dump") return Dump(args[1]);
            if (args.Length == 2 && args[0] == "bench") return Bench(Int(args[1]));
            Console.Error.WriteLine("usage: build SCRIPT OUT | build-plain SCRIPT OUT | dump FILE | bench ROUNDS");
            return 2;
        }
        catch (Exception e)
        {
            Console.Error.WriteLine(e.ToString());
            return 1;
        }
    }

    static float Bits(string hex)
    {
        return BitConverter.ToSingle(BitConverter.GetBytes(Convert.ToUInt32(hex, 16)), 0);
    }

    static string Hex(float f)
    {
        return BitConverter.ToUInt32(BitConverter.GetBytes(f), 0).ToString("x8");
    }

    static SaveGame.LevelData Level(string[] t, int at)
    {
        SaveGame.LevelData d = new SaveGame.LevelData();
        d.unlocked = t[at] == "1";
        d.finished = t[at + 1] == "1";
        if (t[at + 2] == "null") d.ranking = null;
        else
        {
            d.ranking = new bool[t[at + 2].Length];
            for (int i = 0; i < d.ranking.Length; i++) d.ranking[i] = t[at + 2][i] == '1';
        }
        d.bestTime = Bits(t[at + 3]);
        return d;
    }

    static int Int(string s)
    {
        return int.Parse(s, CultureInfo.InvariantCulture);
    }

    static void Apply(SaveGame save, string line)
    {
        string[] t = line.Split(new char[] { ' ' }, StringSplitOptions.RemoveEmptyEntries);
        if (t.Length == 0) return;
        switch (t[0])
        {
            case "init": save.Initialize(); break;
            case "currency": save.AddToDefaultCurrency(Int(t[1])); break;
            case "spend": save.SpendDefaultCurrency(Int(t[1])); break;
            case "time": save.timePlayed = Bits(t[1]); break;
            case "get": save.GetLevelData(Int(t[1]), Int(t[2])); break;
            case "set": save.SetLevelData(Int(t[1]), Int(t[2]), Level(t, 3)); break;
            case "add": save.AddItemToInventory(t[1], Int(t[2])); break;
            case "revalidate": save.RevalidateInventory(); break;
            case "addworld": save.levels.AddWorld(); break;
            case "addlevel": save.levels.AddLevel(Int(t[1]), Level(t, 2)); break;
            case "reset": save.levels.Reset(); break;
            default: throw new Exception("unknown operation: " + t[0]);
        }
    }

    static int Build(string script, string outPath, SaveGame save)
    {
        foreach (string line in File.ReadAllLines(script)) Apply(save, line);
        using (FileStream f = new FileStream(outPath, FileMode.Create))
            new BinaryFormatter().Serialize(f, save);
        return 0;
    }

    static object Field(object o, string name)
    {
        return o.GetType().GetField(name, BindingFlags.Instance | BindingFlags.NonPublic | BindingFlags.Public).GetValue(o);
    }

    static void ListHead<T>(StringBuilder s, string what, List<T> list)
    {
        s.Append(what).Append(' ').Append(list.Count)
            .Append(" cap ").Append(((T[])Field(list, "_items")).Length)
            .Append(" ver ").Append((int)Field(list, "_version")).Append('\n');
    }

    // Keep in step with the dump in tests/peer/PeerTest.cpp.
    static string Describe(SaveGame save)
    {
        StringBuilder s = new StringBuilder();
        s.Append("class ").Append(save.GetType().FullName).Append('\n');
        s.Append("currency ").Append(save.currency).Append('\n');
        s.Append("timePlayed ").Append(Hex(save.timePlayed)).Append('\n');
        if (save.levels == null) s.Append("levels null\n");
        else
        {
            List<ComposedLevelDataList.Wrapper> worlds = save.levels.levels;
            ListHead(s, "worlds", worlds);
            for (int w = 0; w < worlds.Count; w++)
            {
                ListHead(s, "world " + w, worlds[w].list);
                for (int l = 0; l < worlds[w].list.Count; l++)
                {
                    SaveGame.LevelData d = worlds[w].list[l];
                    s.Append("level ").Append(w).Append(' ').Append(l).Append(' ')
                        .Append(d.unlocked ? 1 : 0).Append(' ').Append(d.finished ? 1 : 0).Append(' ');
                    if (d.ranking == null) s.Append("null");
                    else foreach (bool b in d.ranking) s.Append(b ? '1' : '0');
                    s.Append(' ').Append(Hex(d.bestTime)).Append('\n');
                }
            }
        }
        if (save.inventory == null) s.Append("inventory null\n");
        else
        {
            ListHead(s, "inventory", save.inventory);
            foreach (SaveGame.InventoryItem item in save.inventory)
                s.Append("item ").Append(item.itemId ?? "<null>").Append(' ').Append(item.amount).Append('\n');
        }
        return s.ToString();
    }

    static int Dump(string path)
    {
        object root;
        using (FileStream f = new FileStream(path, FileMode.Open, FileAccess.Read))
            root = new BinaryFormatter().Deserialize(f);
        Console.Out.Write(Describe((SaveGame)root));
        return 0;
    }

    // The same graph as bench/save_bench.cpp: 10 worlds of 50 levels and 20 inventory items.
    static BramblixSave BenchRecord()
    {
        BramblixSave save = new BramblixSave();
        save.Initialize();
        for (int w = 0; w < 10; w++)
            for (int l = 0; l < 50; l++)
            {
                SaveGame.LevelData d = new SaveGame.LevelData();
                d.unlocked = true;
                d.finished = (w * 50 + l) % 3 != 0;
                d.ranking[0] = d.finished;
                d.ranking[1] = l % 2 == 0;
                d.bestTime = 10.0f + l * 0.25f;
                save.SetLevelData(w, l, d);
            }
        for (int i = 0; i < 20; i++) save.AddItemToInventory("item" + i, i + 1);
        save.AddToDefaultCurrency(12345);
        save.timePlayed = 3600.5f;
        return save;
    }

    static int Bench(int rounds)
    {
        BramblixSave save = BenchRecord();
        BinaryFormatter formatter = new BinaryFormatter();
        MemoryStream stream = new MemoryStream();
        long bytes = 0;
        // Warm the JIT and the formatter's type caches before timing.
        for (int i = 0; i < 20; i++)
        {
            stream.SetLength(0);
            formatter.Serialize(stream, save);
            stream.Position = 0;
            formatter.Deserialize(stream);
        }
        // Writing and reading timed apart, each over the same number of rounds.
        Stopwatch writing = new Stopwatch(), reading = new Stopwatch();
        for (int i = 0; i < rounds; i++)
        {
            stream.SetLength(0);
            writing.Start();
            formatter.Serialize(stream, save);
            writing.Stop();
            bytes = stream.Length;
            stream.Position = 0;
            reading.Start();
            SaveGame back = (SaveGame)formatter.Deserialize(stream);
            reading.Stop();
            if (back.levels.GetWorldCount() != 10) throw new Exception("bench record lost worlds");
        }
        double write = writing.Elapsed.TotalMilliseconds * 1e6 / rounds;
        double read = reading.Elapsed.TotalMilliseconds * 1e6 / rounds;
        Console.Out.WriteLine(string.Format(CultureInfo.InvariantCulture,
            "{{\"rounds\":{0},\"ns_per_round\":{1:F0},\"ns_write\":{2:F0},\"ns_read\":{3:F0},\"bytes\":{4}}}",
            rounds, write + read, write, read, bytes));
        return 0;
    }
}
