<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Tidybook</name>
    <message>
        <source>Thank you for upgrading!</source>
        <translation>Thank you for upgrading!</translation>
    </message>
    <message>
        <source>This version of Tidybook has some new preferences.  Please review your preferences now.</source>
        <translation>This version of Tidybook has some new preferences.  Please review your preferences now.</translation>
    </message>
    <message>
        <source>All of your old preferences will be updated to the new revision and saved.</source>
        <translation>All of your old preferences will be updated to the new revision and saved.</translation>
    </message>
    <message>
        <source>Missing Preferences!</source>
        <translation>Missing Preferences!</translation>
    </message>
    <message>
        <source>Could not read some of your previous preferences.
  Please review your preferences now.</source>
        <translation>Could not read some of your previous preferences.
  Please review your preferences now.</translation>
    </message>
    <message>
        <source>You have upgraded from a very old version of Tidybook.  All of your preferences have been reset to default values.  Please review them now.</source>
        <translation>You have upgraded from a very old version of Tidybook.  All of your preferences have been reset to default values.  Please review them now.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>language</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Big Problem!</source>
        <translation>Big Problem!</translation>
    </message>
    <message>
        <source>Can't read bookmarks modification date warning</source>
        <translation>Tidybook cannot find your bookmarks file, or cannot read its modification date. Make sure that Safari has saved its bookmarks, then try again.</translation>
    </message>
    <message>
        <source>Can't read bookmarks file warning</source>
        <translation>Tidybook could not read your bookmarks file. It may be damaged, or the browser may be writing it right now. Click Retry to try again; nothing has been changed.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>Bookmarks File Conflict!</source>
        <translation>Bookmarks File Conflict!</translation>
    </message>
    <message>
        <source>File Overwrite warning</source>
        <translation>Your bookmarks file was changed by another program (probably your browser) after Tidybook read it. Writing now would replace those changes. Click Cancel (or press Return) to keep the file as it is and read it again, or Write to replace it anyway.</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>Could Not Save Bookmarks!</source>
        <translation>Could Not Save Bookmarks!</translation>
    </message>
    <message>
        <source>Write failed warning</source>
        <translation>Tidybook could not write your bookmarks file. The file has been left exactly as it was, and nothing was lost.</translation>
    </message>
    <message>
        <source>reading...</source>
        <translation>Reading bookmarks...</translation>
    </message>
    <message>
        <source>writing...</source>
        <translation>Writing bookmarks...</translation>
    </message>
    <message>
        <source>sorting...</source>
        <translation>Sorting bookmarks...</translation>
    </message>
    <message>
        <source>flattening and counting...</source>
        <translation>Counting bookmarks...</translation>
    </message>
    <message>
        <source>analyzing for duplicates...</source>
        <translation>Looking for duplicates...</translation>
    </message>
    <message>
        <source>building Dispose list...</source>
        <translation>Choosing which copies to delete...</translation>
    </message>
    <message>
        <source>eliminating redundant dispositions...</source>
        <translation>Checking your decisions...</translation>
    </message>
    <message>
        <source>disposing bookmarks...</source>
        <translation>Deleting and marking bookmarks...</translation>
    </message>
    <message>
        <source>That was the last duplicate pair.  Click &quot;Save&quot; to execute the dispositions you have made, if any.</source>
        <translation>That was the last duplicate pair.  Click &quot;Save&quot; to execute the dispositions you have made, if any.</translation>
    </message>
    <message>
        <source>keyNewItemPlaceholder</source>
        <translation>New phrase</translation>
    </message>
    <message>
        <source>keyConj000</source>
        <translation>The </translation>
    </message>
    <message>
        <source>keyConj001</source>
        <translation>A </translation>
    </message>
    <message>
        <source>keyConj002</source>
        <translation>An </translation>
    </message>
    <message>
        <source>Analyze</source>
        <translation>Analyze</translation>
    </message>
    <message>
        <source>Analyze cmd-A</source>
        <translation>Analyze ⌘A</translation>
    </message>
    <message>
        <source>Fix Duplicates</source>
        <translation>Fix Duplicates</translation>
    </message>
    <message>
        <source>Fix Duplicates cmd-F</source>
        <translation>Fix Duplicates ⌘F</translation>
    </message>
    <message>
        <source>Sort</source>
        <translation>Sort</translation>
    </message>
    <message>
        <source>Sort cmd-S</source>
        <translation>Sort ⌘S</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Tidybook has just sorted your Safari bookmarks.
</source>
        <translation>Tidybook has just sorted your Safari bookmarks.
</translation>
    </message>
    <message>
        <source>Your bookmarks were sorted as of</source>
        <translation>Your bookmarks were sorted as of</translation>
    </message>
    <message>
        <source>and have not been modified since then.

Your bookmarks are sorted.
</source>
        <translation>and have not been modified since then.

Your bookmarks are sorted.
</translation>
    </message>
    <message>
        <source>, but were modified</source>
        <translation>, but were modified</translation>
    </message>
    <message>
        <source>.

Type cmd-S if you want to re-sort your bookmarks.
</source>
        <translation>.

Press ⌘S if you want to re-sort your bookmarks.
</translation>
    </message>
    <message>
        <source> under other preferences.

Type cmd-S if you want to sort them by your current preferences.
</source>
        <translation> under other preferences.

Press ⌘S if you want to sort them by your current preferences.
</translation>
    </message>
    <message>
        <source>
You have</source>
        <translation>
You have</translation>
    </message>
    <message>
        <source>bookmarks.</source>
        <translation>bookmarks.</translation>
    </message>
    <message>
        <source>

You have</source>
        <translation>

You have</translation>
    </message>
    <message>
        <source>pairs of duplicate bookmarks.</source>
        <translation>pairs of duplicate bookmarks.</translation>
    </message>
    <message>
        <source>pair of duplicate bookmarks.</source>
        <translation>pair of duplicate bookmarks.</translation>
    </message>
    <message>
        <source>today</source>
        <translation>today</translation>
    </message>
    <message>
        <source>yesterday</source>
        <translation>yesterday</translation>
    </message>
    <message>
        <source>days ago</source>
        <translation>days ago</translation>
    </message>
    <message>
        <source>at</source>
        <translation>at</translation>
    </message>
    <message>
        <source>Delete It</source>
        <translation>Delete It</translation>
    </message>
    <message>
        <source>Delete It cmd-1</source>
        <translation>Delete It ⌘1</translation>
    </message>
    <message>
        <source>Delete It cmd-2</source>
        <translation>Delete It ⌘2</translation>
    </message>
    <message>
        <source>Mark It &quot;Allowed&quot;</source>
        <translation>Mark It &quot;Allowed&quot;</translation>
    </message>
    <message>
        <source>Mark It &quot;Allowed&quot; cmd-opt-1</source>
        <translation>Mark It &quot;Allowed&quot; ⌥⌘1</translation>
    </message>
    <message>
        <source>Mark It &quot;Allowed&quot; cmd-opt-2</source>
        <translation>Mark It &quot;Allowed&quot; ⌥⌘2</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Help cmd-L</source>
        <translation>Help ⌘L</translation>
    </message>
    <message>
        <source>Start Over</source>
        <translation>Start Over</translation>
    </message>
    <message>
        <source>Start Over cmd-Z</source>
        <translation>Start Over ⌘Z</translation>
    </message>
    <message>
        <source>Prior Pair</source>
        <translation>Prior Pair</translation>
    </message>
    <message>
        <source>Prior Pair cmd-upArrow</source>
        <translation>Prior Pair ⌘↑</translation>
    </message>
    <message>
        <source>Next Pair</source>
        <translation>Next Pair</translation>
    </message>
    <message>
        <source>Next Pair cmd-downArrow</source>
        <translation>Next Pair ⌘↓</translation>
    </message>
    <message>
        <source>Delete All</source>
        <translation>Delete All</translation>
    </message>
    <message>
        <source>Delete All cmd-del</source>
        <translation>Delete All ⌘⌫</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>pair remaining.</source>
        <translation>left to decide.</translation>
    </message>
    <message>
        <source>Tip cmd key</source>
        <translation>Tip: hold down ⌘ to see each button's keyboard shortcut.</translation>
    </message>
    <message>
        <source>funkyDownRightArrowSymbol</source>
        <translation>↳ </translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Similar addresses are duplicates too</source>
        <translation>Similar addresses are duplicates too</translation>
    </message>
    <message>
        <source>Similar addresses explained</source>
        <translation>Addresses count as the same when they differ only in http or https, a leading &quot;www.&quot;, the standard port, a last &quot;index.html&quot;, a trailing &quot;/&quot;, an &quot;#anchor&quot;, or the parameters named here (&quot;utm_*&quot; stands for every name that starts with &quot;utm_&quot;).</translation>
    </message>
    <message>
        <source>Ignore these parameters:</source>
        <translation>Ignore these parameters:</translation>
    </message>
    <message>
        <source>Reading List</source>
        <translation>Reading List</translation>
    </message>
    <message>
        <source>Delete All keeps:</source>
        <translation>Delete All keeps:</translation>
    </message>
    <message>
        <source>the least nested copy</source>
        <translation>the least nested copy</translation>
    </message>
    <message>
        <source>the copy in the Bookmarks Bar, then the Menu</source>
        <translation>the copy in the Bookmarks Bar, then the Menu</translation>
    </message>
    <message>
        <source>the first copy in the file</source>
        <translation>the first copy in the file</translation>
    </message>
    <message>
        <source>%1 skipped, none left to decide. Start Over shows them again.</source>
        <translation>%1 skipped, none left to decide. Start Over shows them again.</translation>
    </message>
    <message>
        <source>Save will delete %1 bookmark and mark %2 allowed.</source>
        <translation>Save will delete %1 bookmark and mark %2 allowed.</translation>
    </message>
    <message>
        <source>Save will delete %1 bookmarks and mark %2 allowed.</source>
        <translation>Save will delete %1 bookmarks and mark %2 allowed.</translation>
    </message>
    <message>
        <source>%1 bookmark will be deleted.</source>
        <translation>%1 bookmark will be deleted.</translation>
    </message>
    <message>
        <source>%1 bookmarks will be deleted.</source>
        <translation>%1 bookmarks will be deleted.</translation>
    </message>
    <message>
        <source>%1 bookmark will be deleted when you save.</source>
        <translation>%1 bookmark will be deleted when you save.</translation>
    </message>
    <message>
        <source>%1 bookmarks will be deleted when you save.</source>
        <translation>%1 bookmarks will be deleted when you save.</translation>
    </message>
    <message>
        <source>Start Over?</source>
        <translation>Start Over?</translation>
    </message>
    <message>
        <source>Start Over Warning</source>
        <translation>Start Over forgets every decision you have made about these pairs, and every pair you skipped, and shows the first pair again.</translation>
    </message>
    <message>
        <source>Delete Copies in the Same Folder</source>
        <translation>Delete Copies in the Same Folder</translation>
    </message>
    <message>
        <source>Same Folder Warning</source>
        <translation>For every pair still to decide whose two copies are in the same folder, Tidybook will delete the later copy. The other pairs are left for you. Nothing changes until you save, and Prior Pair and Start Over take these decisions back like any other.</translation>
    </message>
    <message>
        <source>No copies in the same folder</source>
        <translation>No pair still to decide has both of its copies in the same folder.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Cannot Mark It &quot;Allowed&quot;</source>
        <translation>Cannot Mark It &quot;Allowed&quot;</translation>
    </message>
    <message>
        <source>Cannot mark allowed warning</source>
        <translation>This bookmark has no title, so it cannot carry the mark &quot; (+)&quot; that keeps it from being offered again. Delete it, keep both copies by passing over the pair, or give it a title in Safari first.</translation>
    </message>
    <message>
        <source>Delete All Warning</source>
        <translation>Tidybook will delete one copy of every remaining duplicate pair, keeping the copy that &quot;Delete All keeps&quot; names, and then save your bookmarks. Pairs you have already decided are left as you decided them.</translation>
    </message>
    <message>
        <source>Proceed</source>
        <translation>Proceed</translation>
    </message>
    <message>
        <source>Add New</source>
        <translation>Add New</translation>
    </message>
    <message>
        <source>Add New cmd-downArrow</source>
        <translation>Add New ⌘↓</translation>
    </message>
    <message>
        <source>Delete Selected</source>
        <translation>Delete Selected</translation>
    </message>
    <message>
        <source>Delete Selected cmd-del</source>
        <translation>Delete Selected ⌘⌫</translation>
    </message>
    <message>
        <source>Welcome to</source>
        <translation>Welcome to</translation>
    </message>
    <message>
        <source>!</source>
        <translation>!</translation>
    </message>
    <message>
        <source>Skip It</source>
        <translation>Skip It</translation>
    </message>
    <message>
        <source>Skip It cmd-K</source>
        <translation>Skip It ⌘K</translation>
    </message>
    <message>
        <source>Read Now</source>
        <translation>Read Now</translation>
    </message>
    <message>
        <source>Welcome</source>
        <translation>Welcome</translation>
    </message>
    <message>
        <source>Tidybook keeps your Safari bookmarks in order: it sorts the collections you choose and walks you through bookmarks that share an address.</source>
        <translation>Tidybook keeps your Safari bookmarks in order: it sorts the collections you choose and walks you through bookmarks that share an address.</translation>
    </message>
    <message>
        <source>Next you choose what to sort, how, and when. Read Now opens the help first.</source>
        <translation>Next you choose what to sort, how, and when. Read Now opens the help first.</translation>
    </message>
    <message>
        <source>Duplicates</source>
        <translation>Duplicates</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Address:</translation>
    </message>
    <message>
        <source>First copy</source>
        <translation>First copy</translation>
    </message>
    <message>
        <source>Second copy</source>
        <translation>Second copy</translation>
    </message>
    <message>
        <source>About Tidybook</source>
        <translation>About Tidybook</translation>
    </message>
    <message>
        <source>Preferences…</source>
        <translation>Preferences…</translation>
    </message>
    <message>
        <source>&amp;Bookmarks</source>
        <translation>&amp;Bookmarks</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>Tidybook Help</source>
        <translation>Tidybook Help</translation>
    </message>
    <message>
        <source>Tidybook on the Web</source>
        <translation>Tidybook on the Web</translation>
    </message>
    <message>
        <source>Tidybook keeps your Safari bookmarks in order.</source>
        <translation>Tidybook keeps your Safari bookmarks in order: it sorts them the way you choose, and helps you clear out duplicates.</translation>
    </message>
    <message>
        <source>Restore Bookmarks from Backup</source>
        <translation>Restore Bookmarks from Backup</translation>
    </message>
    <message>
        <source>Restore Bookmarks from Backup…</source>
        <translation>Restore Bookmarks from Backup…</translation>
    </message>
    <message>
        <source>No backups are kept yet.</source>
        <translation>No backups are kept yet. Tidybook keeps a copy of your bookmarks file every time it replaces it.</translation>
    </message>
    <message>
        <source>Restore backup explanation</source>
        <translation>Tidybook keeps a copy of your bookmarks file each time it replaces it (the 20 most recent). Choose the copy to put back. Quit Safari first, so that it does not write over the restored bookmarks.</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Bookmarks</source>
        <translation>Bookmarks</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>Restore backup warning</source>
        <translation>Your bookmarks file will be replaced by the backup you chose. The file as it is now is kept among the backups, so you can come back to it.</translation>
    </message>
    <message>
        <source>Could Not Restore Bookmarks!</source>
        <translation>Could Not Restore Bookmarks!</translation>
    </message>
    <message>
        <source>Restore failed warning</source>
        <translation>Tidybook could not put the backup back. Your bookmarks file has been left exactly as it was.</translation>
    </message>
    <message>
        <source>phrase</source>
        <translation>Phrase</translation>
    </message>
    <message>
        <source>trailingSpace</source>
        <translation>Space after it</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Preferences</translation>
    </message>
    <message>
        <source>What to sort</source>
        <translation>What to sort</translation>
    </message>
    <message>
        <source>How to sort</source>
        <translation>How to sort</translation>
    </message>
    <message>
        <source>When to sort</source>
        <translation>When to sort</translation>
    </message>
    <message>
        <source>Everything: every collection at every level, and the list of collections</source>
        <translation>Everything: every collection at every level, and the list of collections</translation>
    </message>
    <message>
        <source>Only what I choose:</source>
        <translation>Only what I choose:</translation>
    </message>
    <message>
        <source>At the top level:</source>
        <translation>At the top level:</translation>
    </message>
    <message>
        <source>The list of collections</source>
        <translation>The list of collections</translation>
    </message>
    <message>
        <source>Down inside my collections:</source>
        <translation>Down inside my collections:</translation>
    </message>
    <message>
        <source>Bookmarks Bar</source>
        <translation>Bookmarks Bar</translation>
    </message>
    <message>
        <source>Bookmarks Menu</source>
        <translation>Bookmarks Menu</translation>
    </message>
    <message>
        <source>Other collections</source>
        <translation>Other collections</translation>
    </message>
    <message>
        <source>All levels</source>
        <translation>All levels</translation>
    </message>
    <message>
        <source>From level</source>
        <translation>From level</translation>
    </message>
    <message>
        <source>lists above level</source>
        <translation>lists above level</translation>
    </message>
    <message>
        <source>keep their order</source>
        <translation>keep their order</translation>
    </message>
    <message>
        <source>Level 1 is a collection's own list, level 2 the lists of the folders directly in it, and so on. A folder whose name ends in (*) is never sorted inside.</source>
        <translation>Level 1 is a collection's own list, level 2 the lists of the folders directly in it, and so on. A folder whose name ends in (*) is never sorted inside.</translation>
    </message>
    <message>
        <source>Sort by:</source>
        <translation>Sort by:</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Domain, host and path</source>
        <translation>Domain, host and path</translation>
    </message>
    <message>
        <source>Within each folder:</source>
        <translation>Within each folder:</translation>
    </message>
    <message>
        <source>Folders first</source>
        <translation>Folders first</translation>
    </message>
    <message>
        <source>Folders mixed with bookmarks</source>
        <translation>Folders mixed with bookmarks</translation>
    </message>
    <message>
        <source>Titles:</source>
        <translation>Titles:</translation>
    </message>
    <message>
        <source>Compare:</source>
        <translation>Compare:</translation>
    </message>
    <message>
        <source>Numbers by their value (9 before 10)</source>
        <translation>Numbers by their value (9 before 10)</translation>
    </message>
    <message>
        <source>Letters in the order of my language (É beside E)</source>
        <translation>Letters in the order of my language (É beside E)</translation>
    </message>
    <message>
        <source>sortNumbersByValue help</source>
        <translation>A run of digits counts as the number it makes, in titles and in addresses: Chapter 2, Chapter 9, Chapter 10. Otherwise texts compare character by character, and Chapter 10 comes before Chapter 2.</translation>
    </message>
    <message>
        <source>sortByLanguage help</source>
        <translation>Titles and folder names follow the alphabetical rules of the language your system is set to: Émile sorts beside Emile, and invisible characters do not count. Otherwise letters compare by their character codes, and Émile comes after Zoe.</translation>
    </message>
    <message>
        <source>Ignore these words at the start:</source>
        <translation>Ignore these words at the start:</translation>
    </message>
    <message>
        <source>Duplicates:</source>
        <translation>Duplicates:</translation>
    </message>
    <message>
        <source>Duplicates in different collections are not duplicates</source>
        <translation>Duplicates in different collections are not duplicates</translation>
    </message>
    <message>
        <source>Sort when Tidybook opens</source>
        <translation>Sort when Tidybook opens</translation>
    </message>
    <message>
        <source>Look for duplicates after sorting</source>
        <translation>Look for duplicates after sorting</translation>
    </message>
    <message>
        <source>Sort automatically every day at</source>
        <translation>Sort automatically every day at</translation>
    </message>
    <message>
        <source>When sorting automatically:</source>
        <translation>When sorting automatically:</translation>
    </message>
    <message>
        <source>Work quietly, showing nothing</source>
        <translation>Work quietly, showing nothing</translation>
    </message>
    <message>
        <source>Show the results only when duplicates are found</source>
        <translation>Show the results only when duplicates are found</translation>
    </message>
    <message>
        <source>Always show the results</source>
        <translation>Always show the results</translation>
    </message>
    <message>
        <source>Could Not Save Preferences!</source>
        <translation>Could Not Save Preferences!</translation>
    </message>
    <message>
        <source>Prefs save failed warning</source>
        <translation>Your choices are in effect until Tidybook quits, but they could not all be saved.</translation>
    </message>
    <message>
        <source>Sort time not stored warning</source>
        <translation>Your bookmarks were saved, but Tidybook could not store when it sorted them (the disk may be full). Until it can, your bookmarks do not count as sorted, and the next sort sorts them again.</translation>
    </message>
    <message>
        <source>Bookmarks Bar: from level</source>
        <translation>Bookmarks Bar: from level</translation>
    </message>
    <message>
        <source>Bookmarks Menu: from level</source>
        <translation>Bookmarks Menu: from level</translation>
    </message>
    <message>
        <source>Other collections: from level</source>
        <translation>Other collections: from level</translation>
    </message>
    <message>
        <source>Time of the automatic sort</source>
        <translation>Time of the automatic sort</translation>
    </message>
    <message>
        <source>Change the hour or the minute</source>
        <translation>Change the hour or the minute</translation>
    </message>
    <message>
        <source>Your bookmarks have not been sorted yet.

Type cmd-S if you want to sort them.
</source>
        <translation>Tidybook has not sorted your bookmarks yet.

Press ⌘S if you want to sort them.
</translation>
    </message>
    <message>
        <source>Open Bookmarks File…</source>
        <translation>Open Bookmarks File…</translation>
    </message>
    <message>
        <source>Preview Sort…</source>
        <translation>Preview Sort…</translation>
    </message>
    <message>
        <source>Show Changes</source>
        <translation>Show Changes</translation>
    </message>
    <message>
        <source>Tidybook cannot work on this bookmarks file:</source>
        <translation>Tidybook cannot work on this bookmarks file:</translation>
    </message>
    <message>
        <source>Open another bookmarks file, or quit. Sort tries this one again.</source>
        <translation>Open another bookmarks file, or quit. Sort tries this one again.</translation>
    </message>
    <message>
        <source>Nothing had to move.
</source>
        <translation>Nothing had to move.
</translation>
    </message>
    <message>
        <source>Lists whose order changed: %1. Items moved: %2.
</source>
        <translation>Lists whose order changed: %1. Items moved: %2.
</translation>
    </message>
    <message>
        <source>Bookmarks file:</source>
        <translation>Bookmarks file:</translation>
    </message>
    <message>
        <source>Open Bookmarks File</source>
        <translation>Open Bookmarks File</translation>
    </message>
    <message>
        <source>Property lists (*.plist);;All files (*)</source>
        <translation>Property lists (*.plist);;All files (*)</translation>
    </message>
    <message>
        <source>Use the Default Bookmarks File</source>
        <translation>Use the Default Bookmarks File</translation>
    </message>
    <message>
        <source>%1 of %2 items move</source>
        <translation>%1 of %2 items move</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>Before</translation>
    </message>
    <message>
        <source>After</source>
        <translation>After</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>Moved</source>
        <translation>Moved</translation>
    </message>
    <message>
        <source>Lists whose order changes</source>
        <translation>Lists whose order changes</translation>
    </message>
    <message>
        <source>Items before and after</source>
        <translation>Items before and after</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>moved</source>
        <translation>moved</translation>
    </message>
    <message>
        <source>Preview Sort</source>
        <translation>Preview Sort</translation>
    </message>
    <message>
        <source>Sorting would change nothing: your bookmarks are in order.</source>
        <translation>Sorting would change nothing: your bookmarks are in order.</translation>
    </message>
    <message>
        <source>Sorting would change the order of %1 lists and move %2 items. Nothing has been written yet.</source>
        <translation>Sorting would change the order of %1 lists and move %2 items. Nothing has been written yet.</translation>
    </message>
    <message>
        <source>Changes of the Last Sort</source>
        <translation>Changes of the Last Sort</translation>
    </message>
    <message>
        <source>The last sort moved nothing.</source>
        <translation>The last sort moved nothing.</translation>
    </message>
    <message>
        <source>The last sort changed the order of %1 lists and moved %2 items.</source>
        <translation>The last sort changed the order of %1 lists and moved %2 items.</translation>
    </message>
    <message>
        <source>Collections</source>
        <translation>Collections</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>Contents</translation>
    </message>
    <message>
        <source>Made by</source>
        <translation>Made by</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>The file as it was before this operation replaced it</source>
        <translation>The file as it was before this operation replaced it</translation>
    </message>
    <message>
        <source>Undo last change warning</source>
        <translation>Put your bookmarks back as they were before the last change Tidybook made to them (%1, %2)? The file as it is now is kept among the backups.</translation>
    </message>
    <message>
        <source>Undo after other changes warning</source>
        <translation>Another program has saved the file since then: undoing takes those changes away too (they stay among the backups).</translation>
    </message>
    <message>
        <source>Undo Last Change</source>
        <translation>Undo Last Change</translation>
    </message>
    <message>
        <source>Undo Last Change…</source>
        <translation>Undo Last Change…</translation>
    </message>
</context>
</TS>
