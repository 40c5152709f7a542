// A 4000 x 3000 JPEG made in the page (a gradient under 4000 coloured squares, so that it does not
// compress to nothing), left as window.photo, a File named holiday.jpg: the maker's test and its
// benchmark choose it for the picture. Given to page.evaluate.
export async function make_photo() {
  const c = document.createElement('canvas');
  c.width = 4000;
  c.height = 3000;
  const g = c.getContext('2d');
  const sky = g.createLinearGradient(0, 0, 4000, 3000);
  sky.addColorStop(0, '#123'); sky.addColorStop(0.5, '#7ac'); sky.addColorStop(1, '#fed');
  g.fillStyle = sky;
  g.fillRect(0, 0, 4000, 3000);
  for (let i = 0; i < 4000; i++) {
    g.fillStyle = `hsl(${(i * 37) % 360} 60% ${30 + (i % 50)}%)`;
    g.fillRect((i * 7919) % 4000, (i * 104729) % 3000, 40, 40);
  }
  const blob = await new Promise((r) => c.toBlob(r, 'image/jpeg', 0.92));
  window.photo = new File([blob], 'holiday.jpg', { type: 'image/jpeg' });
}
