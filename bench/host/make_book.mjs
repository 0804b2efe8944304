// Makes the book the host bench opens: "Big Book", 200,000 words in 100 chapters, through a
// running backend so that it is in the recent list.   node make_book.mjs PORT TOKEN
const [port, token] = process.argv.slice(2);
const call = async (path, body) => {
  const reply = await fetch(`http://127.0.0.1:${port}${path}`, {
    method: 'POST',
    headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  if (!reply.ok) throw new Error(`${path}: ${reply.status} ${await reply.text()}`);
  return reply.json();
};
const words = ['the', 'lantern', 'river', 'quietly', 'Mara', 'crossed', 'over', 'stone', 'and', 'a', 'storm', 'gathered', 'beyond', 'hills'];
const chapterText = (n) => {
  let text = `# Chapter ${n}\n\n`;
  for (let i = 1; i <= 2000; i++) text += words[(i * 7 + n) % words.length] + (i % 120 === 0 ? '.\n\n' : ' ');
  return text;
};
const project = await call('/api/projects/create', { folder_path: '', title: 'Big Book', description: '', story_type: 'novel' });
for (let n = 1; n <= 100; n++) {
  const chapter = await call('/api/documents/create-chapter', { folder_path: project.root_path, title: `Chapter ${n}` });
  await call('/api/documents/chapter', { folder_path: project.root_path, filename: chapter.filename, content: chapterText(n) });
}
