// save.data through the .NET BinaryFormatter: a second, independent reader and writer of the save file,
// to check that our files are what the .NET runtime reads and that we read what it writes.
//   mono Assembly-Vantro.exe read FILE                  prints the ten fields, one "name=value" a line
//   mono Assembly-Vantro.exe check FILE...              one line a file: "ok" and the ten values in
//                                                       field order, or "error" and why
//   mono Assembly-Vantro.exe write FILE [name=value]... writes a record; fields not named are 0/false
// The assembly is named Assembly-Vantro, version 0.0.0.0, so the stream names the same library as ours.
using System;
using System.IO;
using System.Reflection;
using System.Runtime.Serialization.Formatters.Binary;

namespace StandardAssets {

[Serializable]
public class SaveData {
    public bool privacyPolicyAccepted;
    public int level;
    public int coins;
    public int healthLevel;
    public int damageLevel;
    public int speedLevel;
    public int levelStarts;
    public bool tutorial1Learned;
    public bool tutorial2Learned;
    public bool tutorial3Learned;
}

public static class SaveDataTool {
    static readonly string[] Names = {
        "privacyPolicyAccepted", "level", "coins", "healthLevel", "damageLevel", "speedLevel",
        "levelStarts", "tutorial1Learned", "tutorial2Learned", "tutorial3Learned",
    };

    static int Usage() {
        Console.Error.WriteLine("usage: mono Assembly-Vantro.exe read FILE | write FILE [name=value]...");
        return 2;
    }

    public static int Main(string[] args) {
        if (args.Length < 2) return Usage();
        try {
            if (args[0] == "read") return Read(args[1]);
            if (args[0] == "write") return Write(args);
            if (args[0] == "check") return Check(args);
        } catch (Exception e) {
            Console.Error.WriteLine("error: " + e.GetType().Name + ": " + e.Message);
            return 1;
        }
        return Usage();
    }

    static int Read(string file) {
        SaveData data = Deserialize(file);
        foreach (string name in Names) {
            object v = typeof(SaveData).GetField(name).GetValue(data);
            Console.WriteLine(name + "=" + (v is bool ? ((bool)v ? "true" : "false") : v.ToString()));
        }
        return 0;
    }

    static SaveData Deserialize(string file) {
        object read;
        using (var stream = File.OpenRead(file)) read = new BinaryFormatter().Deserialize(stream);
        var data = read as SaveData;
        if (data == null) throw new InvalidDataException("the stream holds a " + read.GetType().FullName);
        return data;
    }

    static int Check(string[] args) {
        for (int i = 1; i < args.Length; ++i) {
            try {
                SaveData data = Deserialize(args[i]);
                var line = "ok";
                foreach (string name in Names) {
                    object v = typeof(SaveData).GetField(name).GetValue(data);
                    line += " " + (v is bool ? ((bool)v ? "1" : "0") : v.ToString());
                }
                Console.WriteLine(line);
            } catch (Exception e) {
                Console.WriteLine("error " + e.GetType().Name + ": " + e.Message.Replace('\n', ' '));
            }
        }
        return 0;
    }

    static int Write(string[] args) {
        var data = new SaveData();
        for (int i = 2; i < args.Length; ++i) {
            int eq = args[i].IndexOf('=');
            FieldInfo field = eq > 0 ? typeof(SaveData).GetField(args[i].Substring(0, eq)) : null;
            if (field == null) {
                Console.Error.WriteLine("error: '" + args[i] + "' is not name=value of a SaveData field");
                return 2;
            }
            string text = args[i].Substring(eq + 1);
            field.SetValue(data, field.FieldType == typeof(bool) ? (object)bool.Parse(text) : int.Parse(text));
        }
        using (var stream = File.Create(args[1])) new BinaryFormatter().Serialize(stream, data);
        return 0;
    }
}

}
