// The framework's save record classes as the runtime lays them out, so that its own formatter can be
// compared with ours byte for byte. Operations mirror framework/saving exactly.
using System;
using System.Collections.Generic;

namespace OrvandiLib.Saving
{
    [Serializable]
    public class SaveGame
    {
        public int currency;
        public float timePlayed;
        public ComposedLevelDataList levels;
        public List<InventoryItem> inventory;

        [Serializable]
        public class LevelData
        {
            public bool unlocked;
            public bool finished;
            public bool[] ranking = new bool[3];
            public float bestTime;
        }

        [Serializable]
        public class InventoryItem
        {
            public string itemId;
            public int amount;

            public InventoryItem(string itemId, int amount)
            {
                this.itemId = itemId;
                this.amount = amount;
            }
        }

        public void Initialize()
        {
            if (inventory == null) inventory = new List<InventoryItem>();
            if (levels == null)
            {
                levels = new ComposedLevelDataList();
                levels.AddWorld();
                LevelData first = new LevelData();
                first.unlocked = true;
                levels.AddLevel(0, first);
            }
        }

        public LevelData GetLevelData(int world, int level)
        {
            Initialize();
            if (world < levels.GetWorldCount() && level < levels.GetLevels(world).Count)
            {
                LevelData stored = levels.GetLevel(world, level);
                if (world == 0 && level == 0) stored.unlocked = true;
                if (stored.ranking == null) stored.ranking = new bool[3];
                return stored;
            }
            return new LevelData();
        }

        public void SetLevelData(int world, int level, LevelData levelData)
        {
            Initialize();
            while (levels.GetWorldCount() <= world) levels.AddWorld();
            while (levels.GetLevels(world).Count <= level) levels.AddLevel(world, new LevelData());
            levels.SetLevel(world, level, levelData);
        }

        public void AddToDefaultCurrency(int coins) { currency += coins; }

        public bool SpendDefaultCurrency(int amount)
        {
            if (currency < amount) return false;
            currency -= amount;
            return true;
        }

        public void AddItemToInventory(string itemId, int amount)
        {
            inventory.Add(new InventoryItem(itemId, amount));
            RevalidateInventory();
        }

        public void RevalidateInventory()
        {
            Dictionary<string, int> totals = new Dictionary<string, int>();
            List<string> order = new List<string>();
            foreach (InventoryItem item in inventory)
            {
                if (!totals.ContainsKey(item.itemId))
                {
                    totals[item.itemId] = 0;
                    order.Add(item.itemId);
                }
                totals[item.itemId] += item.amount;
            }
            inventory = new List<InventoryItem>();
            foreach (string id in order)
            {
                if (totals[id] > 0) inventory.Add(new InventoryItem(id, totals[id]));
            }
        }
    }

    [Serializable]
    public class ComposedLevelDataList
    {
        public List<Wrapper> levels = new List<Wrapper>();

        [Serializable]
        public class Wrapper
        {
            public List<SaveGame.LevelData> list = new List<SaveGame.LevelData>();
        }

        public void Reset() { levels.Clear(); }
        public void AddWorld() { levels.Add(new Wrapper()); }
        public void AddLevel(int world, SaveGame.LevelData level) { levels[world].list.Add(level); }
        public void SetLevel(int world, int level, SaveGame.LevelData data) { levels[world].list[level] = data; }
        public List<SaveGame.LevelData> GetLevels(int world) { return levels[world].list; }
        public SaveGame.LevelData GetLevel(int world, int level) { return levels[world].list[level]; }
        public int GetWorldCount() { return levels.Count; }
    }
}
